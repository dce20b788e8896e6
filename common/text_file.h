// Text files written line by line: the SQL trace and text exports. Lines
// are written in GBK, as the files were read by the tools around them,
// each ended by "\n".
#pragma once

#include <QString>

#include <stdexcept>

namespace mes {

// A file that could not be created, opened or written; what() names the
// file and the system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Creates the file PATH, or empties it when it exists. Throws FileError.
void createEmptyFile(const QString& path);

// Appends LINE and a line end to PATH, creating the file when it is missing.
// The line goes out in one write, so lines of several writers stay whole.
// Throws FileError.
void appendTextLine(const QString& path, const QString& line);

}  // namespace mes
