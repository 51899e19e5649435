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

namespace TagVerify {

namespace {

QByteArray answer(const QString &path)
{
    // The file must be there and readable before its audio and items are
    // taken: an empty proof of a file that cannot be opened proves nothing.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return "E\tnot readable\n";
    file.close();
    TagItems::Proof proof;
    const AudioTagCheck::Payload audio = AudioTagCheck::audioPayload(path);
    proof.audioFound = audio.found;
    proof.audioBytes = audio.bytes;
    proof.audioDigest = audio.digest;
    proof.items = TagItems::summaries(TagItems::list(path), &proof.tooMany);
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
