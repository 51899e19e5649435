#pragma once

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <cstddef>
#include <initializer_list>

// Pieces the step dialogs with frame-per-step pages share.
namespace StepPage {

// The button row under a step: pushed to the right, cancel then forward.
inline QHBoxLayout *buttonRow(QPushButton *cancel, QPushButton *forward)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(forward);
    return row;
}

// A control array of buttons: each named alike, told apart by its "Index"
// property.
template <std::size_t N>
void indexedButtons(QPushButton *(&buttons)[N], QWidget *parent, const QString &caption,
                    const char *name)
{
    for (std::size_t i = 0; i < N; ++i) {
        buttons[i] = new QPushButton(caption, parent);
        buttons[i]->setObjectName(QString::fromUtf8(name));
        buttons[i]->setProperty("Index", int(i));
    }
}

// Bold step captions: only the frame's own caption is bold, its direct
// children keep the normal weight.
inline void boldCaptions(std::initializer_list<QGroupBox *> frames)
{
    for (QGroupBox *g : frames) {
        QFont f = g->font();
        f.setBold(true);
        g->setFont(f);
        for (QWidget *child : g->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            QFont cf = child->font();
            cf.setBold(false);
            child->setFont(cf);
        }
    }
}

} // namespace StepPage
