#include "mediahelper/tagverify.h"

#include "mediahelper/audiotagcheck.h"
#include "mediahelper/protocol.h"
#include "mediahelper/tagitems.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TagVerify {

namespace {

QByteArray answer(const TagItems::VerifyFile &file)
{
    // The file must be there, readable and the program's copy before its
    // audio and items are taken: an empty proof of a file that cannot be
    // opened proves nothing, and what another user put at the copy's name
    // is not read. Once opened, it is read through this process's own
    // descriptor, whatever stands at the name meanwhile.
    const int fd = file.path.isEmpty()
                       ? -1
                       : ::open(QFile::encodeName(file.path).constData(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "E\tnot readable\n";
    struct stat st = {};
    const bool theCopy = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         quint64(st.st_dev) == file.device && quint64(st.st_ino) == file.inode;
    if (!theCopy) {
        ::close(fd);
        return "E\tnot the copy\n";
    }
    const QString held = QStringLiteral("/proc/self/fd/%1").arg(fd);
    TagItems::Proof proof;
    const AudioTagCheck::Payload audio = AudioTagCheck::audioPayload(held);
    proof.audioFound = audio.found;
    proof.audioBytes = audio.bytes;
    proof.audioDigest = audio.digest;
    proof.items = TagItems::summaries(TagItems::list(held, &proof.unlisted), &proof.tooMany);
    ::close(fd);
    return "O\n" + TagItems::proofLines(proof);
}

} // namespace

int run()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        QByteArray out;
        try {
            out = answer(TagItems::requestedVerify(QByteArray::fromStdString(line)));
        } catch (const std::exception &) {
            // Over the memory limit: no answer, the program starts anew.
            std::fflush(stdout);
            return 3;
        }
        out += MediaInfoProbe::answerEnd() + '\n';
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace TagVerify
