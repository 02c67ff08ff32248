/*
 * Loads Qt's own Brazilian Portuguese strings into the application. The translator is parented to
 * the application, so it lives as long as the application does. It is tried first from the
 * program's translations folder and then from Qt's installed ones.
 */
#include "QtTranslations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace brisko::ui {

namespace {

const QString kTranslation = QStringLiteral("qtbase_pt_BR");

} // namespace

bool LoadQtTranslations(QApplication& app, const std::filesystem::path& programFolder) {
    auto* translator = new QTranslator(&app);
    const QString shipped = QString::fromStdU16String((programFolder / "translations").u16string());
    if (translator->load(kTranslation, shipped) ||
        translator->load(kTranslation, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return QApplication::installTranslator(translator);
    }
    // Neither load succeeded, so the translator is freed here rather than left as an unused child
    // of the application.
    delete translator;
    return false;
}

} // namespace brisko::ui
