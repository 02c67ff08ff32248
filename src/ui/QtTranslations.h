#pragma once
// Qt's own words in Brazilian Portuguese: the standard buttons ("Sim", "Não", "Cancelar") and Qt's
// own dialogs, such as the file dialog.
#include <filesystem>

class QApplication;

namespace brisko::ui {

// Installs Qt's Portuguese translation on `app`: from translations/ in the program folder (where
// the Windows program carries it), else from Qt's own installation. Answers whether one was found;
// without it the standard words stay in English.
bool LoadQtTranslations(QApplication& app, const std::filesystem::path& programFolder);

} // namespace brisko::ui
