// Build step: merges the source tables of every folder into the German and
// English text-file storages of the program folder.
//   tavlin_langgen <output folder> <program file name> <source table>...

#include "langmerge.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 3) {
        err << "usage: tavlin_langgen <output folder> <program file name> <source table>...\n";
        return 2;
    }
    LangMerge merge;
    QStringList errors;
    for (qsizetype i = 3; i < args.size(); ++i)
        merge.addFile(args.at(i), errors);
    if (errors.isEmpty())
        merge.write(args.at(1), args.at(2), errors);
    for (const QString &e : std::as_const(errors))
        err << "tavlin_langgen: " << e << '\n';
    return errors.isEmpty() ? 0 : 1;
}
