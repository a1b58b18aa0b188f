#include "main/core/project/project_archive.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <system_error>

namespace tv {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* z) const {
        if (z) zip_discard(z);
    }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* f) const {
        if (f) zip_fclose(f);
    }
};
using EntryPtr = std::unique_ptr<zip_file_t, EntryCloser>;

struct SourceReleaser {
    void operator()(zip_source_t* s) const {
        if (s) zip_source_free(s);
    }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceReleaser>;

[[noreturn]] void ZipFailure(const char* what, zip_error_t* err) {
    std::string text = std::string("zip: ") + what;
    if (err) {
        text += ": ";
        text += zip_error_strerror(err);
    }
    throw std::runtime_error(text);
}

}  // namespace

std::string RecordListText(const std::vector<std::string>& lines) {
    std::size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    std::string text;
    text.reserve(total);
    for (const auto& l : lines) {
        text += l;
        text += "\r\n";
    }
    return text;
}

std::string ProjectArchiveBytes(const std::vector<std::string>& lines) {
    return OneEntryArchiveBytes("doc.txt", RecordListText(lines));
}

std::string OneEntryArchiveBytes(const std::string& name, std::string_view entry) {
    zip_error_t err;
    zip_error_init(&err);
    // The archive is built into a growing buffer source, kept alive past zip_close.
    SourcePtr target(zip_source_buffer_create(nullptr, 0, 0, &err));
    if (!target) ZipFailure("buffer", &err);
    zip_t* raw = zip_open_from_source(target.get(), ZIP_TRUNCATE, &err);
    if (!raw) ZipFailure("open", &err);
    zip_source_keep(target.get());  // the archive now holds one reference, we keep ours
    ArchivePtr za(raw);

    zip_source_t* data = zip_source_buffer(za.get(), entry.data(), entry.size(), 0);
    if (!data) ZipFailure("entry", zip_get_error(za.get()));
    zip_int64_t index = zip_file_add(za.get(), name.c_str(), data, ZIP_FL_ENC_CP437);
    if (index < 0) {
        zip_source_free(data);
        ZipFailure("add", zip_get_error(za.get()));
    }
    zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    if (zip_close(za.get()) < 0) ZipFailure("close", zip_get_error(za.get()));
    za.release();  // closed

    zip_source_t* src = target.get();
    if (zip_source_open(src) < 0) ZipFailure("reopen", zip_source_error(src));
    std::string bytes;
    if (zip_source_seek(src, 0, SEEK_END) < 0) {
        zip_source_close(src);
        ZipFailure("seek", zip_source_error(src));
    }
    zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        zip_int64_t got = zip_source_read(src, bytes.data(), static_cast<zip_uint64_t>(size));
        if (got != size) {
            zip_source_close(src);
            ZipFailure("read back", zip_source_error(src));
        }
    }
    zip_source_close(src);
    return bytes;
}

ArchiveError ReadFirstArchiveEntry(std::string_view archive, std::size_t limit, ArchiveEntry& out) {
    out = {};
    if (archive.empty()) return ArchiveError::NotAnArchive;
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(archive.data(), archive.size(), 0, &err);
    if (!src) return ArchiveError::NotAnArchive;
    zip_t* raw = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!raw) {
        zip_source_free(src);
        zip_error_fini(&err);
        return ArchiveError::NotAnArchive;
    }
    ArchivePtr za(raw);  // owns src now

    if (zip_get_num_entries(za.get(), 0) <= 0) return ArchiveError::Empty;

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), 0, 0, &st) < 0) return ArchiveError::Unreadable;
    if (st.valid & ZIP_STAT_NAME) out.name = st.name ? st.name : "";
    if (st.valid & ZIP_STAT_SIZE) {
        if (st.size == 0) return ArchiveError::EmptyEntry;
        if (st.size > limit) return ArchiveError::TooLarge;
    }

    EntryPtr f(zip_fopen_index(za.get(), 0, 0));
    if (!f) return ArchiveError::Unreadable;
    // Read at most limit + 1 bytes whatever the directory claims.
    std::string data;
    if ((st.valid & ZIP_STAT_SIZE) && st.size <= limit) data.reserve(static_cast<std::size_t>(st.size));
    char buffer[1 << 16];
    for (;;) {
        zip_int64_t n = zip_fread(f.get(), buffer, sizeof buffer);
        if (n < 0) return ArchiveError::Unreadable;
        if (n == 0) break;
        if (data.size() + static_cast<std::size_t>(n) > limit) return ArchiveError::TooLarge;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    if (data.empty()) return ArchiveError::EmptyEntry;
    out.data = std::move(data);
    return ArchiveError::None;
}

ReplacingFileWriter::ReplacingFileWriter(std::filesystem::path target) : target_(std::move(target)) {
    std::random_device rd;
    const std::filesystem::path folder = target_.parent_path();
    for (int attempt = 0; attempt < 16 && !f_; ++attempt) {
        temp_ = folder / (target_.filename().string() + ".tmp" + std::to_string(rd() % 1000000u));
        // "x": fail when the name exists, so no other file is ever overwritten.
#ifdef _WIN32
        f_ = _wfopen(temp_.c_str(), L"wbx");
#else
        f_ = std::fopen(temp_.c_str(), "wbx");
#endif
        if (!f_ && errno != EEXIST) break;
    }
    if (!f_) failure_ = errno;
}

ReplacingFileWriter::~ReplacingFileWriter() {
    if (!f_) return;
    std::fclose(f_);
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
}

bool ReplacingFileWriter::write(std::string_view bytes) {
    if (!f_ || failure_) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) failure_ = errno;
    return failure_ == 0;
}

bool ReplacingFileWriter::commit(std::string& error) {
    namespace fs = std::filesystem;
    error.clear();
    if (!f_) {
        error = target_.string() + ": " + std::strerror(failure_);
        return false;
    }
    if (std::fflush(f_) != 0 && !failure_) failure_ = errno;
    if (std::fclose(f_) != 0 && !failure_) failure_ = errno;
    f_ = nullptr;
    std::error_code ec;
    if (failure_) {
        fs::remove(temp_, ec);
        error = target_.string() + ": " + std::strerror(failure_);
        return false;
    }
    fs::rename(temp_, target_, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp_, ignored);
        error = target_.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool WriteFileReplacing(const std::filesystem::path& target, std::string_view bytes, std::string& error) {
    ReplacingFileWriter file(target);
    file.write(bytes);
    return file.commit(error);
}

bool ReplaceFileKeepingBackup(const std::filesystem::path& target, std::string_view bytes, std::string& error) {
    namespace fs = std::filesystem;
    error.clear();
    std::error_code ec;
    if (fs::is_regular_file(target, ec)) {
        fs::path backup = target;
        backup += ".~";
        fs::copy_file(target, backup, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = backup.string() + ": " + ec.message();
            return false;
        }
    }
    return WriteFileReplacing(target, bytes, error);
}

bool SaveProjectArchive(const std::vector<std::string>& lines, const std::filesystem::path& target,
                        std::string& error) {
    std::string bytes;
    try {
        bytes = ProjectArchiveBytes(lines);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return ReplaceFileKeepingBackup(target, bytes, error);
}

}  // namespace tv
