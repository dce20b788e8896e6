// Line-by-line text files.
#include "text_file.h"

#include "gbk.h"

#include <QFile>

namespace mes {
namespace {

// The three-argument arg() fills all places in one pass, so a "%1" within a file name stays as it
// is.
[[noreturn]] void fail(const char* what, const QFile& file) {
    throw FileError(QStringLiteral("%1 %2: %3")
                        .arg(QString::fromLatin1(what), file.fileName(), file.errorString())
                        .toStdString());
}

}  // namespace

void createEmptyFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail("cannot create", file);
    file.close();
}

void appendTextLine(const QString& path, const QString& line) {
    QFile file(path);
    // Append creates a missing file, which is all createEmptyFile() would add.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        fail("cannot open", file);
    const QByteArray bytes = toGbk(line) + '\n';
    // A short count is a failure too, though bytes already written stay in the file. Being
    // unbuffered, the write reports its error here and not at close(), whose outcome goes
    // unchecked.
    if (file.write(bytes) != bytes.size()) fail("cannot write", file);
    file.close();
}

}  // namespace mes
