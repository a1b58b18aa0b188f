#include "main/core/geodesy.h"

#include <cmath>
#include <proj.h>
#include <unordered_map>

namespace tv {

// One PROJ context and the projections created from it, by definition text.
struct ProjEngine::Impl {
    PJ_CONTEXT* ctx = nullptr;
    std::unordered_map<std::string, PJ*> cache;
    std::vector<std::filesystem::path> folders;

    Impl() { ctx = proj_context_create(); proj_log_level(ctx, PJ_LOG_NONE); }
    ~Impl() {
        for (auto& [k, pj] : cache)
            if (pj) proj_destroy(pj);
        proj_context_destroy(ctx);
    }
    void applyFolders() {
        std::vector<std::string> s;
        for (auto& f : folders) s.push_back(f.string());
        const char* dataDir = proj_info().searchpath;
        if (dataDir && *dataDir) s.push_back(dataDir);
        std::vector<const char*> c;
        for (auto& x : s) c.push_back(x.c_str());
        proj_context_set_search_paths(ctx, static_cast<int>(c.size()), c.data());
    }
    PJ* get(const std::string& def) {
        auto it = cache.find(def);
        if (it != cache.end()) return it->second;
        PJ* pj = proj_create(ctx, def.c_str());
        cache.emplace(def, pj);
        return pj;
    }
};

ProjEngine::ProjEngine(std::vector<std::filesystem::path> gridFolders) : impl_(std::make_unique<Impl>()) {
    impl_->folders = std::move(gridFolders);
    impl_->applyFolders();
}
ProjEngine::~ProjEngine() = default;

void ProjEngine::setGridFolders(std::vector<std::filesystem::path> folders) {
    impl_->folders = std::move(folders);
    impl_->applyFolders();
}

bool ProjEngine::forward(const std::string& def, double lat, double lon, double& e, double& n) {
    e = n = 0;
    PJ* pj = impl_->get(def);
    if (!pj) return false;
    PJ_COORD c = proj_coord(lon * M_PI / 180.0, lat * M_PI / 180.0, 0, 0);
    proj_errno_reset(pj);
    PJ_COORD r = proj_trans(pj, PJ_FWD, c);
    if (proj_errno(pj) != 0 || !std::isfinite(r.xy.x) || !std::isfinite(r.xy.y)) return false;
    e = r.xy.x;
    n = r.xy.y;
    return true;
}

bool ProjEngine::inverse(const std::string& def, double e, double n, double& lat, double& lon) {
    lat = lon = 0;
    PJ* pj = impl_->get(def);
    if (!pj) return false;
    PJ_COORD c = proj_coord(e, n, 0, 0);
    proj_errno_reset(pj);
    PJ_COORD r = proj_trans(pj, PJ_INV, c);
    if (proj_errno(pj) != 0 || !std::isfinite(r.lp.lam) || !std::isfinite(r.lp.phi)) return false;
    lat = r.lp.phi * 180.0 / M_PI;
    lon = r.lp.lam * 180.0 / M_PI;
    return true;
}

}  // namespace tv
