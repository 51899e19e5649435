#pragma once

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QString>

// Small builders the step dialogs share: named controls in a column.
namespace WizardWidgets {

template <typename T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

// A frame with a column layout, added to the column of its parent.
inline QGroupBox *frame(QBoxLayout *into, const char *name, const QString &caption)
{
    auto *f = named(new QGroupBox(caption), name);
    new QVBoxLayout(f);
    into->addWidget(f);
    return f;
}

inline QBoxLayout *column(QWidget *w)
{
    return static_cast<QBoxLayout *>(w->layout());
}

// A borderless container for options, added to a column.
inline QBoxLayout *styler(QBoxLayout *into, const char *name, int indentPixels = 0)
{
    auto *w = named(new QWidget, name);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(indentPixels, 0, 0, 0);
    into->addWidget(w);
    return l;
}

inline QCheckBox *check(QBoxLayout *into, const char *name, const QString &caption,
                        bool ticked = false, int indentPixels = 0)
{
    auto *c = named(new QCheckBox(caption), name);
    c->setChecked(ticked);
    if (indentPixels > 0) {
        auto *row = new QHBoxLayout;
        row->addSpacing(indentPixels);
        row->addWidget(c);
        into->addLayout(row);
    } else {
        into->addWidget(c);
    }
    return c;
}

inline QRadioButton *option(QBoxLayout *into, const char *name, const QString &caption,
                            bool selected = false, int indentPixels = 0)
{
    auto *o = named(new QRadioButton(caption), name);
    o->setChecked(selected);
    if (indentPixels > 0) {
        auto *row = new QHBoxLayout;
        row->addSpacing(indentPixels);
        row->addWidget(o);
        into->addLayout(row);
    } else {
        into->addWidget(o);
    }
    return o;
}

inline QFrame *line(QBoxLayout *into, const char *name)
{
    auto *l = named(new QFrame, name);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    into->addWidget(l);
    return l;
}

inline QLabel *label(const char *name, const QString &caption)
{
    return named(new QLabel(caption), name);
}

} // namespace WizardWidgets
