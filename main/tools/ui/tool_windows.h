#pragma once
// The tool windows of the zone change and the 2D similarity fit. They hold no computation:
// the engines in main/tools do the work, the windows show the reports.

class QWidget;

namespace tv {
class Session;
}

namespace tv::ui {

// The zone change window, shown modally.
void ShowZoneChangeTool(Session& s, QWidget* parent);
// The 2D similarity fit window ("2D Helmert"), shown modally.
void ShowHelmert2dTool(Session& s, QWidget* parent);

}  // namespace tv::ui
