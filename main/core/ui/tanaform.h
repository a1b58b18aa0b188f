#pragma once
// The main window: tabs, status bar and the Qt side of the session's views.

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTabWidget>
#include <array>
#include <memory>

#include "main/core/session.h"

namespace tv::ui {

class MainFrame;

class TAnaForm : public QMainWindow, public MainViewPort {
    Q_OBJECT
public:
    // Tab indexes in their fixed order.
    enum Tab { TabStart = 0, TabRtk, TabPoligon, TabDetay, TabKoordinat, TabDrawing, TabMap, TabCount };

    explicit TAnaForm(Session& session, QWidget* parent = nullptr);
    ~TAnaForm() override;

    Session& session() { return session_; }
    QTabWidget* page() { return page_; }
    QWidget* tabWidget(int tab) { return tabs_[static_cast<size_t>(tab)]; }
    QLabel* statusPanel(int i) { return panels_[static_cast<size_t>(i)]; }
    QProgressBar* progressBar() { return progress_; }
    // The menu, settings dialog, first showing and language of the window (main_frame.h).
    MainFrame* frame() { return frame_.get(); }

    // MainViewPort
    void setTabVisible(int tab, bool visible) override;
    void setActiveTab(int tab) override;
    int activeTab() const override;
    void setTabControlEnabled(bool enabled) override;
    void setCaption(const std::string& caption) override;

private:
    Session& session_;
    QTabWidget* page_ = nullptr;
    std::array<QWidget*, TabCount> tabs_{};
    std::array<QString, TabCount> tabTitles_{};
    std::array<QLabel*, 4> panels_{};
    QProgressBar* progress_ = nullptr;
    std::unique_ptr<MainFrame> frame_;
};

}  // namespace tv::ui
