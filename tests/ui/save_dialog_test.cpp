// The save button: the Qt save dialog offers the tab's format and the chosen file is written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "main/core/ui/save_dialog.h"
#include "main/core/ui/tanaform.h"
#include "support/fakes.h"

namespace tv::ui {
namespace {

void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

TEST(SaveDialogUi, KaydetSavesTheKoordinatListUnderTheChosenName) {
    EnsureApplication();
    test::TestSession t;
    TAnaForm form(t.s());
    form.show();
    t.s().listBox2 = {"P1,1.000,2.000,3.000"};
    t.s().koord.cbTip = 2;
    t.s().koord.rgTip = 1;  // "Pt,N,E,h": XYZ
    form.setTabVisible(TAnaForm::TabKoordinat, true);
    form.setActiveTab(TAnaForm::TabKoordinat);
    ASSERT_EQ(form.activeTab(), TAnaForm::TabKoordinat);

    const std::string path = (t.folder / "points").string();
    QStringList offered;
    QString suffix;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        offered = d->nameFilters();
        suffix = d->defaultSuffix();
        d->selectFile(QString::fromStdString(path));
        QMetaObject::invokeMethod(d, "accept");
    });
    form.Kaydet->click();
    EXPECT_EQ(offered.size(), 1);
    EXPECT_EQ(suffix, "xyz");
    // The default extension is added to a name typed without one.
    EXPECT_EQ(test::ReadFileBytes(path + ".xyz"), "P1,1.000,2.000,3.000\r\n");
    ASSERT_FALSE(t.dialogs.shown.empty());
    EXPECT_EQ(t.dialogs.shown.back().text, path + ".xyz\rolarak kaydedildi!");
    EXPECT_EQ(form.saveDialog()->state().fileName, path + ".xyz");
}

}  // namespace
}  // namespace tv::ui
