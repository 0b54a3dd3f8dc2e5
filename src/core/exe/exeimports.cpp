// The import table of the executable report: the import descriptors and their thunks, 32-bit in
// a PE32 image and 64-bit in a PE32+ one.
#include "core/exe/exereport.h"
#include "core/exe/exereportlines.h"

namespace lumetra {

using namespace exereport;

namespace {

constexpr std::uint64_t ImportDescriptorSize = 20;

// How the thunks of the image are read.
struct ThunkLayout {
    bool wide; // PE32+: 64-bit thunks, the ordinal flag in bit 63
    std::uint64_t size() const { return wide ? 8 : 4; }
    int digits() const { return wide ? 16 : 8; }

    std::optional<std::uint64_t> read(ByteView thunks, std::uint64_t at) const {
        return wide ? readU64(thunks, at) : std::optional<std::uint64_t>(readU32(thunks, at));
    }
    // A PE32 image takes only an upper half of exactly 8000 hex for an ordinal; a PE32+ image
    // takes bit 63, as the loader does.
    bool byOrdinal(std::uint64_t value) const {
        return wide ? value >> 63 != 0 : value >> 16 == 0x8000;
    }
};

// The thunks of all descriptors together: valid descriptors have arrays of their own, so all of
// them hold no more thunks than the file has room for; beyond that, descriptors share arrays to
// blow the report up.
struct ImportWalk {
    const PeImage& image;
    ThunkLayout layout;
    std::uint64_t thunksLeft;
};

// The hint and name columns of a thunk: an ordinal, a hint/name entry or, where no section holds
// the value, an address. False when the file ends before the entry or its name ends.
bool appendThunkTarget(const ImportWalk& walk, std::uint64_t value, std::string& line) {
    if (walk.layout.byOrdinal(value)) {
        line += "-\tOrd:";
        appendHex(line, value & 0xFFFF, 8);
        return true;
    }
    // An RVA has 32 bits; a wider value is an address the loader bound.
    const RvaPlace entry =
        value >> 32 == 0 ? walk.image.Locate(static_cast<std::uint32_t>(value)) : RvaPlace();
    if (entry.pastTheEnd) {
        return false;
    }
    if (entry.bytes.empty()) {
        line += "-\tMemAddr:";
        appendHex(line, value, walk.layout.digits());
        return true;
    }
    const auto hint = readU16(entry.bytes, 0);
    const auto name = hint ? terminatedText(entry.bytes.subspan(2)) : std::nullopt;
    if (!name) {
        return false;
    }
    appendHex(line, *hint, 4);
    line += '\t';
    line += *name;
    return true;
}

// What listing left out: the entries counted and whether the table stops for damage after them.
struct Unlisted {
    std::uint64_t entries = 0;
    bool cut = false;
};

// Counts the thunks of the array at rva from index `from` on, up to its zero. The names are not
// read: for a crafted file that could cost as much as listing them.
void countThunks(ImportWalk& walk, std::uint32_t rva, std::uint64_t from, Unlisted& unlisted) {
    const RvaPlace array = walk.image.Locate(rva);
    if (array.pastTheEnd) {
        unlisted.cut = true;
        return;
    }
    const ByteView thunks = array.bytes;
    if (thunks.empty()) {
        return;
    }
    for (std::uint64_t at = from * walk.layout.size();; at += walk.layout.size()) {
        const auto value = walk.layout.read(thunks, at);
        if (!value || (*value != 0 && walk.thunksLeft == 0)) {
            unlisted.cut = true;
            return;
        }
        if (*value == 0) {
            return;
        }
        --walk.thunksLeft;
        ++unlisted.entries;
    }
}

std::uint32_t thunkArray(ByteView descriptors, std::uint64_t at) {
    const std::uint32_t originalFirstThunk = *readU32(descriptors, at);
    return originalFirstThunk != 0 ? originalFirstThunk : *readU32(descriptors, at + 16);
}

// Counts the descriptors from the one at `at` on and their thunks.
void countDescriptors(ImportWalk& walk, ByteView descriptors, std::uint64_t at,
                      Unlisted& unlisted) {
    for (; !unlisted.cut; at += ImportDescriptorSize) {
        if (descriptors.size() - at < ImportDescriptorSize) {
            unlisted.cut = true;
            return;
        }
        if (*readU32(descriptors, at + 16) == 0) {
            return;
        }
        ++unlisted.entries;
        countThunks(walk, thunkArray(descriptors, at), 0, unlisted);
    }
}

void closeUnlisted(const Unlisted& unlisted, std::vector<std::string>& lines) {
    if (unlisted.entries > 0) {
        lines.push_back(ExeEntryBudget::unlistedLine(unlisted.entries));
    }
    if (unlisted.cut) {
        cut(lines);
    }
}

enum class ThunksEnd { Listed, Stopped, Spent };

// Lists the thunk array at rva; *spentAt: the index of the first thunk left out for the budget.
ThunksEnd WriteImportThunks(ImportWalk& walk, std::uint32_t rva, ExeEntryBudget& budget,
                            std::uint64_t& spentAt, std::vector<std::string>& lines) {
    const RvaPlace array = walk.image.Locate(rva);
    if (array.pastTheEnd) {
        cut(lines);
        return ThunksEnd::Stopped;
    }
    const ByteView thunks = array.bytes;
    if (thunks.empty()) {
        return ThunksEnd::Listed;
    }
    if (budget.spent()) {
        spentAt = 0;
        return ThunksEnd::Spent;
    }
    lines.emplace_back("\tThunkRVA\tThunkValue\tHint\tFunctionName\t");
    for (std::uint64_t i = 0;; ++i, rva += static_cast<std::uint32_t>(walk.layout.size())) {
        const auto value = walk.layout.read(thunks, i * walk.layout.size());
        if (!value || (*value != 0 && walk.thunksLeft == 0)) {
            cut(lines);
            return ThunksEnd::Stopped;
        }
        if (*value == 0) {
            return ThunksEnd::Listed;
        }
        if (budget.spent()) {
            spentAt = i;
            return ThunksEnd::Spent;
        }
        --walk.thunksLeft;
        std::string line = "\t";
        appendHex(line, rva, 8);
        line += '\t';
        appendHex(line, *value, walk.layout.digits());
        line += '\t';
        if (!appendThunkTarget(walk, *value, line)) {
            cut(lines);
            return ThunksEnd::Stopped;
        }
        line += '\t';
        budget.take(line.size());
        lines.push_back(std::move(line));
    }
}

} // namespace

void WriteImportTable(ByteView view, std::vector<std::string>& lines, ExeEntryBudget& budget) {
    if (!IsPeImage(view)) {
        return;
    }
    const PeImage image(view);
    const ByteView descriptors = image.DirectoryData(1);
    if (descriptors.empty()) {
        failSection(lines, "Can't get ImportDesc!");
        return;
    }
    openSection(lines, " ", "Import Table");
    const ThunkLayout layout{IsPe32Plus(view)};
    ImportWalk walk{image, layout, view.size() / layout.size()};
    for (std::uint64_t at = 0;; at += ImportDescriptorSize) {
        if (descriptors.size() - at < ImportDescriptorSize) {
            cut(lines);
            return;
        }
        const std::uint32_t originalFirstThunk = *readU32(descriptors, at);
        const std::uint32_t firstThunk = *readU32(descriptors, at + 16);
        if (firstThunk == 0) {
            return;
        }
        if (budget.spent()) {
            Unlisted unlisted;
            countDescriptors(walk, descriptors, at, unlisted);
            closeUnlisted(unlisted, lines);
            return;
        }
        lines.emplace_back(
            "DllName     \tFirstThunk\tTimeStamp\tForwardChin\tName    \tFirstThunk");
        const std::uint32_t nameRva = *readU32(descriptors, at + 12);
        const auto name = nameAt(image, nameRva);
        if (!name) {
            cut(lines);
            return;
        }
        std::string line(*name);
        line += '\t';
        for (const std::uint32_t value : {originalFirstThunk, *readU32(descriptors, at + 4),
                                          *readU32(descriptors, at + 8), nameRva, firstThunk}) {
            appendHex(line, value, 8);
            line += '\t';
        }
        budget.take(line.size());
        lines.push_back(std::move(line));
        lines.emplace_back(" ");
        std::uint64_t spentAt = 0;
        const std::uint32_t array = thunkArray(descriptors, at);
        switch (WriteImportThunks(walk, array, budget, spentAt, lines)) {
        case ThunksEnd::Stopped:
            return;
        case ThunksEnd::Spent: {
            Unlisted unlisted;
            countThunks(walk, array, spentAt, unlisted);
            countDescriptors(walk, descriptors, at + ImportDescriptorSize, unlisted);
            closeUnlisted(unlisted, lines);
            return;
        }
        case ThunksEnd::Listed:
            break;
        }
        lines.emplace_back(" ");
    }
}

} // namespace lumetra
