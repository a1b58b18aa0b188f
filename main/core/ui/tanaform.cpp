#include "main/core/ui/tanaform.h"

#include "main/core/ui/main_frame.h"

#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace tv::ui {

TAnaForm::TAnaForm(Session& session, QWidget* parent) : QMainWindow(parent), session_(session) {
    setObjectName("Tarvoline");
    setWindowTitle("Tarvoline");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(1147, 652);

    page_ = new QTabWidget(this);
    page_->setObjectName("Page");
    const char* titles[TabCount] = {"Dosya", "RTK", "Ortalı", "Tek", "Noktalar", "Görünüm", "Yandex"};
    for (int i = 0; i < TabCount; ++i) {
        auto* w = new QWidget(page_);
        w->setObjectName(QString("Tab%1").arg(i));
        new QVBoxLayout(w);
        tabs_[static_cast<size_t>(i)] = w;
        tabTitles_[static_cast<size_t>(i)] = QString::fromUtf8(titles[i]);
        page_->addTab(w, tabTitles_[static_cast<size_t>(i)]);
    }
    for (int i = 1; i < TabCount; ++i) page_->setTabVisible(i, false);
    setCentralWidget(page_);

    const int widths[4] = {215, 300, 350, 0};
    const char* design[4] = {"QuonCAD", "QuonCAD", "GNSS RTK", ""};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromUtf8(design[i]), this);
        l->setAlignment(Qt::AlignCenter);
        if (widths[i] > 0) l->setMinimumWidth(widths[i]);
        panels_[static_cast<size_t>(i)] = l;
    }
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(120);
    statusBar()->addWidget(panels_[0]);
    statusBar()->addWidget(panels_[1]);
    statusBar()->addWidget(panels_[2]);
    statusBar()->addWidget(progress_);
    statusBar()->addWidget(panels_[3], 1);

    session_.setViews(this);
    frame_ = std::make_unique<MainFrame>(*this, session_);
}

TAnaForm::~TAnaForm() {
    frame_.reset();
    session_.setViews(nullptr);
}

void TAnaForm::setTabVisible(int tab, bool visible) {
    if (tab >= 0 && tab < TabCount) page_->setTabVisible(tab, visible);
}
void TAnaForm::setActiveTab(int tab) {
    if (tab >= 0 && tab < TabCount) page_->setCurrentIndex(tab);
}
int TAnaForm::activeTab() const { return page_->currentIndex(); }
void TAnaForm::setTabControlEnabled(bool enabled) { page_->setEnabled(enabled); }
void TAnaForm::setCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

}  // namespace tv::ui
