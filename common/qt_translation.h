// Qt's own texts (OK, Yes, No, Save, Cancel, the file and print dialogs) in
// Chinese, as the rest of both programs speaks.
#pragma once

class QCoreApplication;

namespace mes {

// Loads Qt's Chinese translation (qtbase_zh_CN) from Qt's translations
// folder into APP. False when it is not installed: Qt then speaks English.
bool installQtTranslation(QCoreApplication& app);

}  // namespace mes
