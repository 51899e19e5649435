#pragma once

#include "common/commonfixture.h"
#include "settings/modglobalsettings.h"
#include "settings/user.h"
#include "wizards/wizardframe.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <functional>

// Drives the step dialogs without a modal loop: a script runs where the
// dialog would wait for the user, and remembers the page it found.
struct WizardDriver
{
    enum class Then { Finish, Cancel };
    Then then = Then::Finish;
    // Cancel after this many forward steps inside the modal run.
    int cancelAfterSteps = 0;
    // Runs first, on the open dialog (fills what a finish needs).
    std::function<void(WizardFrame *)> prepare;
    WizardFrame::Page startPage = WizardFrame::Page::Closed;
    bool ran = false;

    void install()
    {
        WizardFrame::setModalRunner([this](WizardFrame *d) {
            ran = true;
            startPage = d->visiblePage();
            if (prepare)
                prepare(d);
            int steps = 0;
            for (int guard = 0; guard < 10; ++guard) {
                if (d->visiblePage() == WizardFrame::Page::Closed)
                    return;
                if (then == Then::Cancel && steps >= cancelAfterSteps) {
                    d->cmdAbbrechen_Click();
                    return;
                }
                step(d);
                ++steps;
            }
        });
    }
    static void step(WizardFrame *d)
    {
        switch (d->visiblePage()) {
        case WizardFrame::Page::Step1:
            d->cmdStep1_Weiter_Click();
            break;
        case WizardFrame::Page::Step2:
            d->cmdStep2_Weiter_Click();
            break;
        case WizardFrame::Page::Tips:
            d->cmdStep3_Fertigstellen_Click();
            break;
        case WizardFrame::Page::Closed:
            break;
        }
    }
    ~WizardDriver() { WizardFrame::setModalRunner({}); }
};

// A catalogue, a user and the remembered ways at their start values.
struct WizardWorld
{
    CommonFixture fixture;
    bool open(Schema::Language language = Schema::Language::German)
    {
        if (!fixture.openCatalogue(language))
            return false;
        g_objUser = std::make_unique<User>();
        // The start values the main window sets on every start.
        g_lngAudioNewOption = g_lngVideoNewOption = g_lngCoverNewOption = g_lngDVDArchivNewOption =
            1;
        g_lngCoverLinkOption = 2;
        return true;
    }
    ~WizardWorld() { g_objUser.reset(); }
    qint16 addBlock(const QString &name, int start, int end, int modul)
    {
        CommonFixture::exec(g_conMainDB,
                            {QStringLiteral("INSERT INTO tblNummernBlöcke (Name, Startnummer, "
                                            "Endnummer, Modul) VALUES ('%1', %2, %3, %4)")
                                 .arg(name)
                                 .arg(start)
                                 .arg(end)
                                 .arg(modul)});
        return qint16(
            CommonFixture::rows(g_conMainDB, QStringLiteral("SELECT MAX(ID) FROM tblNummernBlöcke"))
                .value(0)
                .toInt());
    }
};

// Selects the entry of a combo box with this text.
struct WizardFrameAccess
{
    static bool select(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        if (i < 0)
            return false;
        box->setCurrentIndex(i);
        return true;
    }
};
