// The step dialogs in the program as it ships: the settings dialog opens
// the number-block manager, and the new-audio wizard of the new-entry
// command offers the block added there.
#include "app/apptestsupport.h"

#include "app/frmsplashscreen.h"
#include "app/frmtavlin.h"
#include "app/programparts.h"
#include "settings/frmeinstellungen.h"
#include "views/audio/ctlaudio.h"
#include "views/categorykeys.h"
#include "wizards/frmaudioeintrag.h"
#include "wizards/frmeinstellungennummernbloecke.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Acts on the topmost modal window as soon as it is of the given kind.
template <typename W> void whenModal(std::function<void(W *)> act)
{
    // Polling works because a modal dialog runs its own event loop, which keeps timers firing. A
    // modal window of another type is passed over, and the timer goes on waiting.
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            // Stopped before act runs, since act may open another modal dialog whose event loop
            // would otherwise fire this timer again. deleteLater is used because the timer is
            // still emitting its signal.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start(10);
}

QString value(const QString &sql)
{
    // Reads the first column of the first row. A failed query and an empty result both give
    // "ERROR", which then shows up in the comparison; the false keeps the lookup from opening the
    // connection.
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("ERROR");
    return q.value(0).toString();
}

} // namespace

class tst_WizardsInMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows one number block from the settings dialog through the table to the wizard, all
    // within one running program, so a break anywhere along that path fails the test.
    void blockFromSettingsReachesTheNewAudioWizard()
    {
        AppWorld world;
        world.install();
        QVERIFY(world.makeDatabases());
        QVERIFY(world.setNickName(QStringLiteral("Anna")));
        ProgramParts::registerAll();
        auto *splash = new frmSplashScreen();
        splash->Form_Load();
        QVERIFY(splash->startupFinished());
        // The user's settings are changed after Form_Load has finished the startup and before
        // tmrSplash_Timer, after which the main window is expected to exist.
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setDVDArchivIsActive(false);
        g_objUser->setAutoCreateCDNumbers(true);
        g_objUser->setAutoCreateCDNumbersFromBlocks(true);
        g_objUser->setNewTippsAudioShow(true);
        splash->tmrSplash_Timer();
        // The main window is searched for among the top-level widgets, as the splash screen hands
        // back no pointer to it. QPointer turns null should the window be destroyed earlier.
        QPointer<frmTavlin> w;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *main = qobject_cast<frmTavlin *>(top))
                w = main;
        }
        QVERIFY(w);

        // Extras - settings - "Nummernblöcke verwalten" on the audio page.
        bool managerOpened = false;
        // Armed before the menu command, which does not return until the settings dialog is
        // closed. The inner handler is likewise armed before the button click that opens the
        // manager.
        whenModal<frmEinstellungen>([&managerOpened](frmEinstellungen *settings) {
            whenModal<frmEinstellungenNummernBloecke>(
                [&managerOpened, settings](frmEinstellungenNummernBloecke *manager) {
                    managerOpened = true;
                    manager->cmdNumberBlockCreate->click();
                    manager->txtName->setText(QStringLiteral("Rock"));
                    manager->txtVon->setText(QStringLiteral("100"));
                    manager->txtBis->setText(QStringLiteral("199"));
                    manager->cmdÜbernehmen->click();
                    manager->cmdClose->click();
                    // Deferred to the next pass of the event loop, so that the manager can close
                    // before OK is clicked in the dialog beneath it. With settings as context, the
                    // call is dropped if that dialog is already gone.
                    QTimer::singleShot(0, settings, [settings] {
                        settings->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
                    });
                });
            auto *button = settings->findChild<QPushButton *>(
                QStringLiteral("cmdAudioAutoNummerierungBlocksConfig"));
            QVERIFY(button);
            QVERIFY(button->isEnabled());
            button->click();
        });
        w->mnuExtrasEinstellungen_Click();
        QVERIFY(managerOpened);
        // Joins the stored columns into one string, so name, both bounds and the module are
        // checked together; a block created from the audio page must carry module 0.
        QCOMPARE(value(QStringLiteral("SELECT Name || ':' || Startnummer || '-' || "
                                      "Endnummer || ':' || Modul FROM "
                                      "tblNummernBlöcke")),
                 QStringLiteral("Rock:100-199:0"));

        // The new-entry command on the audio page opens the wizard; its CD
        // page lists the block.
        w->tabKategorie->setCurrentIndex(w->CalcCurrentKTabPos(1) - 1);
        auto *audio = qobject_cast<ctlAudio *>(w->view(Kategorie::Audio));
        QVERIFY(audio);
        QStringList offered;
        bool numberRowShown = false;
        // Takes the place of the modal run, so the wizard is driven directly inside CreateNew. It
        // captures locals by reference and is therefore removed again right after that call.
        WizardFrame::setModalRunner([&](WizardFrame *d) {
            auto *wizard = qobject_cast<frmAudioEintrag *>(d);
            QVERIFY(wizard);
            wizard->optStep1_CDDB->setChecked(true);
            wizard->cmdStep1_Weiter_Click();
            // isHidden looks at the group box's own state, whereas isVisible would also be false
            // whenever the wizard itself is not on screen.
            numberRowShown = !wizard->fraStep2_BenötigteDaten->isHidden();
            for (int i = 0; i < wizard->cboStep2_NumberBlock->count(); ++i)
                offered << wizard->cboStep2_NumberBlock->itemText(i);
            wizard->cmdAbbrechen_Click();
        });
        NewEntryRequest request;
        audio->CreateNew(0, request);
        WizardFrame::setModalRunner({});
        // The whole list is compared, so an additional or blank entry in the combo box would fail
        // the test as well.
        QCOMPARE(offered, QStringList{QStringLiteral("Rock (100-199)")});
        QVERIFY(numberRowShown);
        delete w;
    }
};

QTEST_MAIN(tst_WizardsInMainWindow)
#include "tst_wizardsinmainwindow.moc"
