// Registers the repair windows with the main window.
#pragma once

namespace mes::repair {
void registerRepairWindows();
}
