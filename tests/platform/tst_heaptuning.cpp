#include "platform/heaptuning.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>

class TestHeapTuning : public QObject
{
    Q_OBJECT

private slots:
    void coverSizedBuffersReuseFreedMemory();
};

namespace {

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One file's worth: a few cover-sized buffers filled, each followed by a
// small allocation as the code between them makes, then all freed.
int oneFile()
{
    constexpr std::size_t CoverBytes = 320 * 1024;
    std::vector<char *> blocks;
    for (char fill = 1; fill <= 4; ++fill) {
        auto *cover = static_cast<char *>(std::malloc(CoverBytes));
        std::memset(cover, fill, CoverBytes);
        blocks.push_back(cover);
        auto *small = static_cast<char *>(std::malloc(100));
        std::memset(small, 0, 100);
        blocks.push_back(small);
    }
    int sum = 0;
    for (char *block : blocks) {
        sum += block[0];
        std::free(block);
    }
    return sum;
}

} // namespace

// The buffers of one file after another reuse the memory the earlier ones
// gave back: the pages are not fetched from the system again for each file
// (without the tuning every file touched about 300 fresh pages here).
void TestHeapTuning::coverSizedBuffersReuseFreedMemory()
{
    HeapTuning::keepFreedMemoryForReuse();
    int sum = oneFile() + oneFile();
    const long before = minorFaults();
    for (int i = 0; i < 50; ++i)
        sum += oneFile();
    const long faults = minorFaults() - before;
    QCOMPARE(sum, 52 * 10);
    // Less than one buffer's pages over fifty files.
    QVERIFY2(faults < 80, qPrintable(QString::number(faults)));
}

QTEST_GUILESS_MAIN(TestHeapTuning)
#include "tst_heaptuning.moc"
