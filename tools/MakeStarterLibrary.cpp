// Builds the starter library from the text sources: make_starter_library <source data folder> <output folder>.

#include "library/StarterLibrary.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_starter_library <source data folder> <output folder>\n");
        return 2;
    }
    QString error;
    if (!StarterLibrary::build(args.at(1), args.at(2), &error)) {
        std::fprintf(stderr, "make_starter_library: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
