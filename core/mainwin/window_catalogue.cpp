#include "window_catalogue.h"

#include <QFileDialog>
#include <QHash>

namespace mes {
namespace {

QHash<QString, WindowFactory>& catalogue() {
    static QHash<QString, WindowFactory> c;
    return c;
}

QString askForFile(QWidget* parent, const FileRequest& r) {
    QFileDialog dialog(parent, r.title, r.folder);
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(r.defaultSuffix);
    if (!r.filter.isEmpty()) dialog.setNameFilter(r.filter);
    if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace

void registerWindow(const QString& windowClass, WindowFactory factory) {
    catalogue().insert(windowClass, std::move(factory));
}

void unregisterWindow(const QString& windowClass) { catalogue().remove(windowClass); }

const WindowFactory* windowFactory(const QString& windowClass) {
    const auto it = catalogue().constFind(windowClass);
    return it == catalogue().constEnd() ? nullptr : &it.value();
}

MainWindowHooks& mainWindowHooks() {
    static MainWindowHooks hooks{{}, askForFile, {}, {}, {}};
    return hooks;
}

}  // namespace mes
