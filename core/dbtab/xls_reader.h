// The .xls reader's child process: the bounds the program gives it, and a
// seam for tests that make it misbehave as a broken .xls library would.
// readWorkbook is the reader's entry; see xls_reader.cpp for why the
// library runs in a child.
#pragma once

#include "child_run.h"

namespace mes::dbtab {

// What the child does before it reads the file (tests only).
enum class XlsChildFault {
    None,
    Hang,       // waits for ever
    Spin,       // spends processor time for ever
    EatMemory,  // takes memory until it is refused (at most 1 GiB), then crashes
    Crash,      // a segmentation fault
    BadFrame,   // writes what no reader of the frames expects
    Flood,      // sends cells of 10,000 characters for ever
};

// The bounds of the program's own reads: the memory, processor time and
// wait a real workbook within the reader's bounds never comes near.
platform::ChildLimits xlsChildLimits();

// Tests only: FAULT and LIMITS for the reads that follow, until set again
// (XlsChildFault::None with xlsChildLimits() is the program's own).
void setXlsChildTrial(XlsChildFault fault, const platform::ChildLimits& limits);

// How the child of the last .xls read ended (NotStarted when a check
// refused the file before any child).
platform::ChildResult lastXlsChild();

}  // namespace mes::dbtab
