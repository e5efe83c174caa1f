// Not a test: crawls the given site into the given folder in a process of its own, so
// that a test can kill it with SIGKILL half-way and look at what the kill left.
//   crawl_until_killed <start address> <results folder>
#include "crawl_fixture.h"
#include "texts/texts.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: crawl_until_killed <start address> <results folder>\n");
        return 2;
    }
    ::ApplyEnglishTexts();
    ovl::test::Crawl crawl(QString::fromLocal8Bit(argv[1]), 2, QString::fromLocal8Bit(argv[2]));
    crawl.WithDomainPhase();
    return crawl.driver.Run(std::chrono::seconds(240)) ? 0 : 1;
}
