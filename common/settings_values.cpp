// Per-PC setting values over QSettings.
#include "settings_values.h"

#include <QSettings>

namespace mes {

QString readSettingText(const QString& key, const QString& name) {
    // The key is passed as QSettings' application name, which gives each key its own store.
    const QSettings settings(QString::fromLatin1(kSettingsOrganisation), key);
    // A missing value is an invalid QVariant, whose toString() is empty.
    return settings.value(name).toString();
}

void writeSettingText(const QString& key, const QString& name, const QString& text) {
    QSettings settings(QString::fromLatin1(kSettingsOrganisation), key);
    settings.setValue(name, text);
    // Writes the value out now and also picks up changes other processes made to these settings.
    settings.sync();  // a failed write (AccessError) is dropped on purpose
}

QString regReadString(const QString& name) {
    return readSettingText(QString::fromLatin1(kColumnChoiceKey), name);
}

void regWriteString(const QString& name, const QString& text) {
    writeSettingText(QString::fromLatin1(kColumnChoiceKey), name, text);
}

}  // namespace mes
