// The column chooser, the sort dialog and the duplicate finder in English:
// every key of the text tables belongs to one of their controls, the
// controls take the English texts, and the purpose word is English too.
#include "maintenancefixture.h"

#include "app/windows/busywindow.h"
#include "controls/ctlorvane.h"
#include "maintenance/frmauswahldateneditor.h"
#include "maintenance/frmauswahldateneditorfilterupdater.h"
#include "maintenance/frmauswahllistenaufraeumen.h"
#include "maintenance/frmfinddublettenentries.h"
#include "maintenance/frmfindnolinkentries.h"
#include "maintenance/frmspaltenauswahl.h"
#include "maintenance/frmspaltensortierung.h"
#include "shared/modtessaly.h"
#include "support/englishtables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

// Builds the seven maintenance forms with the English text tables in place and checks them in two
// ways. First, each control key of the table must have been asked for while the forms were made,
// which finds keys that belong to no control. Then sample texts are read from the controls, some
// of them after Init or prepare has put in the purpose. The text provider and the form localiser
// are program-wide hooks, so they are installed before the first form and taken out after the
// last.
class TestMaintenanceForms : public QObject
{
    Q_OBJECT

private slots:
    void englishTexts();
};

void TestMaintenanceForms::englishTexts()
{
    MaintenanceFixture f;
    // The catalogue itself is English too, which is why the duplicate finder's column is expected
    // as "SongTitle".
    QVERIFY(f.open(Schema::Language::English));
    auto tables = std::make_unique<EnglishTables>(QStringLiteral("maintenance"));
    // The tables are moved into Tessaly on the next line. This plain pointer keeps their record of
    // asked keys within reach and is valid until g_objTessaly is reset.
    EnglishTables *english = tables.get();
    g_objTessaly = std::make_unique<Tessaly>(std::move(tables));
    // The lambda looks up g_objTessaly at each call, so the object must exist for as long as the
    // provider is installed.
    Services::setTextProvider(
        [](int number, const QString &german) { return g_objTessaly->GetString(number, german); });
    // Has to be set before the forms below are constructed, as the check for unused keys comes
    // before any Init.
    AppWindows::setFormLocaliser([](QWidget *form) { modTessaly::LoadForm(form); });
    {
        // The forms live in a block of their own, so they are destroyed while the hooks and the
        // text tables still exist.
        frmSpaltenauswahl chooser;
        frmSpaltensortierung sort;
        frmFindDublettenEntries finder;
        frmAuswahldatenEditor editor;
        frmAuswahldatenEditorFilterUpdater updater;
        frmAuswahllistenAufraeumen cleanup;
        frmFindNoLinkEntries orphans;
        QStringList unused;
        // Collects the table keys that no form asked for, so that one failure lists them all. A
        // form left out of the block above would make its keys show up here.
        for (auto it = english->controls.cbegin(); it != english->controls.cend(); ++it) {
            if (!english->asked.contains(it.key()))
                unused << it.key();
        }
        QVERIFY2(unused.isEmpty(), qPrintable(unused.join(QLatin1Char(' '))));

        ErrPair err;
        // "Druck" is the internal purpose word and stays German in the call; the description must
        // turn it into "printout". The sort dialog below does the same with "Export".
        QVERIFY(chooser.Init("Audio", "Druck", "Excel", err, false));
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Column selection"));
        QCOMPARE(chooser.ctlOrvane->FormDescription(),
                 QStringLiteral("Here you can adapt the printout of each module to your own "
                                "wishes."));
        // The two characters "\n" of the table become a line break.
        QVERIFY(chooser.lblBeschreibung->text().contains(QStringLiteral("the printout shows.")));
        // Looks for a real line feed before the word, so a backslash and an "n" left in the text
        // would fail.
        QVERIFY(chooser.lblBeschreibung->text().contains(QStringLiteral("\nThe \"Up\"")));
        QCOMPARE(chooser.cmdSortierung->text(), QStringLiteral("Further sort order"));
        QVERIFY(sort.prepare("Video", "Export", "HTML", "", nullptr, err));
        QCOMPARE(sort.ctlOrvane->FormDescription(),
                 QStringLiteral("Choose up to three columns by which the export is sorted."));
        QCOMPARE(sort.cboSort02->itemText(0), QStringLiteral("(No choice)"));
        QCOMPARE(sort.optSort01_DESC->text(), QStringLiteral("Descending"));
        QCOMPARE(finder.fraAuswahl->title(), QStringLiteral("Recognise duplicates by:"));
        QCOMPARE(finder.cmdSearch->text(), QStringLiteral("&Start search"));
        // The compared columns under the English catalogue's names.
        QCOMPARE(frmFindDublettenEntries::tagOf(finder.chkTitel), QStringLiteral("SongTitle"));
        QCOMPARE(editor.windowTitle(), QStringLiteral("Lookup-list editor"));
        // The text is long and has line breaks, so only its beginning and the place after one
        // break are compared.
        QVERIFY(editor.lblAttention->text().startsWith(
            QStringLiteral("Changes of lookup values affect every record")));
        QVERIFY(editor.lblAttention->text().contains(QStringLiteral("\nChanges cannot")));
        QCOMPARE(editor.optRelinkOrDelete->text(),
                 QStringLiteral("Relink and/or delete the chosen entry"));
        QCOMPARE(updater.chkUpdatePrivateFilters->text(),
                 QStringLiteral("Adapt private filters (optional)"));
        QCOMPARE(cleanup.chkGenre->text(), QStringLiteral("Also delete predefined genres not in use"));
        // Header items count from zero, so this is the second column.
        QCOMPARE(cleanup.flgDetails->horizontalHeaderItem(1)->text(),
                 QStringLiteral("Entries before"));
        QCOMPARE(orphans.optFindAlternatives->text(), QStringLiteral("Find matching files"));
        QCOMPARE(orphans.flgFoundEntries->horizontalHeaderItem(4)->text(),
                 QStringLiteral("File path"));
    }
    // Taken down in the reverse direction: first the hooks that use g_objTessaly, then the object
    // itself. The other way round, a hook could still reach a null pointer.
    AppWindows::setFormLocaliser(nullptr);
    Services::setTextProvider(nullptr);
    g_objTessaly.reset();
}

QTEST_MAIN(TestMaintenanceForms)
#include "tst_maintenanceforms.moc"
