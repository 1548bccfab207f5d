#include "ClipPayloadFuzz.h"

#include "smf/CClipPayload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

// Every seed (and every crash input fixed since) goes through the fuzz entry,
// which aborts on a broken promise.
TEST(ClipFuzzReplay, SeedCorpusPassesTheFuzzChecks) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(ZAV_CLIP_CORPUS_DIR)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(FuzzClipPayload(bytes.data(), bytes.size()), 0);
        // Seeds named "bad-..." are refused; the others must get past the
        // reader, or the fuzz entry checks nothing.
        CClipPayload p;
        EXPECT_EQ(p.Parse(bytes), !entry.path().filename().string().starts_with("bad-"));
        ++files;
    }
    EXPECT_GT(files, 5);
}
