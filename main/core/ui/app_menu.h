#pragma once
// The application menu that opens from the left end of the tab strip: entries open, add,
// settings, about, the tools submenu, and the buttons exit, "Update" and "DNS>FOU".

#include <QAction>
#include <QMenu>
#include <array>

namespace tv {
class Session;
}

namespace tv::ui {

// The menu's commands, in the order of their places.
enum class MenuCommand : int {
    Open = 0,
    Add,
    Settings,
    About,
    ToolVelocity,
    ToolLevelling,
    ToolZoneChange,
    Tool2D,
    Tool3D,
    ToolCrx2Rnx,
    ToolCorsTR,
    Exit,
    Update,
    DnsToFou,
    Count
};

class AppMenu : public QMenu {
    Q_OBJECT
public:
    explicit AppMenu(QWidget* parent = nullptr);
    QAction* action(MenuCommand c) const { return actions_[static_cast<size_t>(c)]; }
    QMenu* tools() const { return tools_; }
    void applyLanguage(const Session& s);

private:
    std::array<QAction*, static_cast<size_t>(MenuCommand::Count)> actions_{};
    QMenu* tools_ = nullptr;
};

}  // namespace tv::ui
