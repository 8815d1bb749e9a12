// Wildcard playlist lines whose masks begin with "*", over one big folder: what the reader's file
// search takes for 2,000 such lines (none of them matching, so that every name is asked about every
// mask that could match it), against the floor of listing the folder once. Masks of three forms:
// a fixed ending ("*-x123.mp3"), a fixed middle ("*x123*") and a fixed run between wildcards
// ("*x123?mp3"). Prints figures and judges nothing.
//
//   bench_wildcard_lines [FILES [LINES]]     (200000 files, 2000 lines by default)
#include "BenchFigures.h"

#include "platform/core/NativePath.h"
#include "platform/files/FileSearch.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    const int lines = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;

    QTemporaryDir folder;
    const QByteArray native = PathToNative(folder.path());
    for (int i = 0; i < files; ++i) {
        const QByteArray path = native + "/track " + QByteArray::number(i) + " - Some Artist - A Song Title.mp3";
        close(open(path.constData(), O_WRONLY | O_CREAT, 0644));
    }

    const auto listOnce = [&] {
        size_t names = 0;
        DIR* directory = opendir(native.constData());
        while (readdir(directory))
            ++names;
        closedir(directory);
        return names;
    };
    listOnce(); // warms the caches
    const Figures floor = Measure([&] { listOnce(); });
    std::printf("%d files, %d lines beginning with \"*\":\n", files, lines);
    std::printf("  %-44s %9.1f ms\n", "floor: list the folder once", floor.milliseconds);

    const char* forms[] = {"*-x%1.mp3", "*x%1*", "*x%1?mp3"};
    for (const char* form : forms) {
        QStringList patterns;
        for (int i = 0; i < lines; ++i)
            patterns.append(folder.path() + u'/' + QString::fromLatin1(form).arg(i));
        qsizetype found = 0;
        const Figures search = Measure([&] {
            const QList<bool> answers = FilesExist(patterns, Entries::RegularFiles);
            found = std::count(answers.begin(), answers.end(), true);
        });
        std::printf("  %-44s %9.1f ms   %.1f x the floor (%lld found)\n",
                    qPrintable(QStringLiteral("masks like \"%1\"").arg(QString::fromLatin1(form).arg(0))),
                    search.milliseconds, search.milliseconds / floor.milliseconds, static_cast<long long>(found));
    }
    return 0;
}
