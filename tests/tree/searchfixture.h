#pragma once

// The tree fixture with the search's input box answered from a script and
// an English text provider to switch the language of the texts.

#include "tree/search.h"
#include "treefixture.h"

class SearchFixture : public TreeFixture
{
public:
    SearchFixture()
    {
        Search::setInputBox([this](QWidget *, const QString &prompt) {
            searchPrompts << prompt;
            return searchAnswers.isEmpty() ? QString() : searchAnswers.takeFirst();
        });
    }
    ~SearchFixture()
    {
        Search::setInputBox({});
        Services::setTextProvider({});
    }

    // The texts of the filter dialect as an English storage gives them.
    static void useEnglishTexts()
    {
        Services::setTextProvider([](int n, const QString &german) {
            switch (n) {
            case 475:
                return QStringLiteral("AND");
            case 476:
                return QStringLiteral("OR");
            case 477:
                return QStringLiteral("contains");
            case 478:
                return QStringLiteral("does not contain");
            case 479:
                return QStringLiteral("begins with");
            case 480:
                return QStringLiteral("does not begin with");
            default:
                return german;
            }
        });
    }
    static void useGermanTexts() { Services::setTextProvider({}); }

    QStringList searchAnswers;
    QStringList searchPrompts;
};
