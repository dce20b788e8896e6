// The print job and the feed job of the loaded label as lists of commands,
// each one write to the printer. Pure: no printer, no process-wide state.
#pragma once

#include <string>
#include <vector>

namespace zvtec {

class GlyphRenderer;
class LabelState;
class PictureLoader;

// What the last print job left for the feed job: the cut interval (1 for
// cut mode 1) and whether labels are issued in cut mode (cut mode not 0).
struct CutFlags {
    int cutInterval = 0;
    bool cut = false;
    static CutFlags fromCutMode(int cutMode);
    bool operator==(const CutFlags&) const = default;
};

struct Job {
    std::vector<std::string> commands;  // each with its CR LF
    // The objects that could not be made, each named with its file line and
    // why (UTF-8, for the user): a label with notes is not whole.
    std::vector<std::string> notes;
};

// The commands of one print job for COPIES labels (kept within 1..9999): label
// size, adjustments, clear, frame and grid, the objects in file order
// (Barcode, Barcode2D, String, Picture, Line, Text), issue and the two end
// lines. An object that cannot be made is left out and noted: a value with
// fewer fields than its kind has, data that refers to a field never set or
// outside 1..1000, data that would end a command (CR, LF, "{" or "|}"), a
// text without bitmap, an unreadable picture, an unknown printer font, a
// graphic too large for the graphic command. An object whose data is empty
// is skipped without a note. CUTFLAGS receives the flags this job's cut
// mode gives.
Job buildPrintJob(const LabelState& state, int copies, GlyphRenderer& glyphs,
                  const PictureLoader& pictures, CutFlags& cutFlags);

// The commands that feed one blank label, issued with the cut flags of the
// last print job.
Job buildFeedJob(const LabelState& state, const CutFlags& cutFlags);

}  // namespace zvtec
