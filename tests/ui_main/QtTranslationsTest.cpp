// Qt's own words in Portuguese: the translation is found beside the program (as the Windows
// program carries it) or in Qt's installation, and the standard buttons read "Sim" and "Não".
#include "QtTranslations.h"
#include "TempFolder.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <filesystem>

namespace brisko::test {
namespace {

TEST(QtTranslations, TheStandardButtonsReadInPortugueseFromThePlaceTheProgramFindsThem) {
    const std::filesystem::path installed =
        std::filesystem::path(QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString()) /
        "qtbase_pt_BR.qm";
    if (!std::filesystem::exists(installed)) {
        GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
    }
    // Beside the program only: a program folder carrying translations/ is enough.
    TempFolder folder;
    std::filesystem::create_directories(folder / "translations");
    std::filesystem::copy_file(installed, folder / "translations" / "qtbase_pt_BR.qm");
    ASSERT_TRUE(ui::LoadQtTranslations(*qApp, folder.Path()));
    const auto* loaded = qApp->findChild<QTranslator*>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(std::filesystem::equivalent(loaded->filePath().toStdString(),
                                            folder / "translations" / "qtbase_pt_BR.qm"))
        << loaded->filePath().toStdString();
    {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sim"));
        EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Não"));
    }
    // The other suites read Qt's words as they are built.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace
} // namespace brisko::test
