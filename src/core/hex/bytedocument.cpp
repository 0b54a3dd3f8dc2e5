/*
 * Keeps a piece table over an opened file. m_pieces lists, in document order, spans of the file or
 * of the append-only m_added buffer, and m_offsets holds where each piece starts so pieceAt can
 * binary-search. Every edit passes through replace, which records the pieces it swaps as an Edit.
 * splice performs a swap and recomputes the offsets and size, and undo and redo repeat the swap
 * backward or forward. saveTo streams the pieces into a replacement file and then reopens the
 * saved file in place of the document.
 */
#include "core/hex/bytedocument.h"

#include "core/io/replacementfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <system_error>
#include <utility>

namespace lumetra {

namespace {

constexpr std::size_t SaveChunk = 1024 * 1024;

// Zeros in place of the lost bytes would be saved as if they were the user's.
Error unreadableSource(const std::filesystem::path& target, const std::filesystem::path& source) {
    return Error{EIO, "Cannot save \"" + target.string() + "\". The file \"" + source.string() +
                          "\" it was opened from has been shortened or cannot be read any more."};
}

} // namespace

ByteDocument::ByteDocument(FileBlockReader file) : m_file(std::move(file)) {
    if (m_file.size() > 0) {
        // No piece is ever zero length: an empty file gets none, and replace adds only pieces that
        // hold bytes.
        m_pieces.push_back(Piece{false, 0, m_file.size()});
        m_offsets.push_back(0);
    }
    m_size = m_file.size();
}

Result<ByteDocument> ByteDocument::open(const std::filesystem::path& path) {
    Result<FileBlockReader> file = FileBlockReader::open(path);
    if (!file)
        return file.error();
    return ByteDocument(std::move(file).value());
}

std::size_t ByteDocument::pieceAt(std::uint64_t offset) const {
    // The piece holding offset is the one before the first piece that starts after it. E.g.
    // offsets {0, 10, 25} and offset 10: upper_bound points at index 2, so the result is piece 1.
    // The table must not be empty.
    const auto after = std::upper_bound(m_offsets.begin(), m_offsets.end(), offset);
    return static_cast<std::size_t>(std::distance(m_offsets.begin(), after)) - 1;
}

std::size_t ByteDocument::readPiece(const Piece& piece, std::uint64_t skip,
                                    std::span<std::uint8_t> out) const {
    if (!piece.added)
        return m_file.read(piece.start + skip, out);
    std::memcpy(out.data(), m_added.data() + piece.start + skip, out.size());
    return out.size();
}

std::size_t ByteDocument::read(std::uint64_t offset, std::span<std::uint8_t> out,
                               std::span<bool> edited) const {
    if (offset >= m_size)
        return 0;
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), m_size - offset));
    std::size_t done = 0;
    for (std::size_t index = pieceAt(offset); done < count; ++index) {
        const Piece& piece = m_pieces[index];
        // skip is nonzero only for the first piece read; later pieces are entered at their start.
        const std::uint64_t skip = offset + done - m_offsets[index];
        const auto take =
            static_cast<std::size_t>(std::min<std::uint64_t>(piece.length - skip, count - done));
        const std::size_t got = readPiece(piece, skip, out.subspan(done, take));
        if (!edited.empty())
            std::fill_n(edited.begin() + static_cast<std::ptrdiff_t>(done), got, piece.added);
        done += got;
        // A short read means the file has lost bytes, and stopping keeps the count at the first
        // missing one.
        if (got < take)
            break;
    }
    return done;
}

void ByteDocument::splice(std::size_t index, std::size_t count, std::span<const Piece> pieces) {
    const auto at = m_pieces.begin() + static_cast<std::ptrdiff_t>(index);
    m_pieces.erase(at, at + static_cast<std::ptrdiff_t>(count));
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(index), pieces.begin(),
                    pieces.end());
    m_offsets.resize(m_pieces.size());
    // Offsets before index are unchanged; each later one follows from the offset and length of the
    // piece before it.
    for (std::size_t i = index; i < m_pieces.size(); ++i)
        m_offsets[i] = i == 0 ? 0 : m_offsets[i - 1] + m_pieces[i - 1].length;
    m_size = m_pieces.empty() ? 0 : m_offsets.back() + m_pieces.back().length;
}

void ByteDocument::replace(std::uint64_t offset, std::uint64_t count,
                           std::span<const std::uint8_t> bytes) {
    // An offset past the end is treated as the end, so the edit appends.
    offset = std::min(offset, m_size);
    count = std::min(count, m_size - offset);
    if (count == 0 && bytes.empty())
        return;

    // The pieces touched: those holding the removed bytes, or the one split by an insertion.
    // Offsets at a piece boundary touch nothing on the left.
    std::size_t first = m_pieces.size();
    std::size_t last = first;
    // At offset == size no piece is touched: first and last stay past the table, and the new bytes
    // join the end.
    if (offset < m_size) {
        first = pieceAt(offset);
        // For a removal, last is one past the piece holding the final removed byte. For an
        // insertion, a piece starting exactly at offset stays whole; otherwise the piece around
        // offset is split.
        if (count > 0)
            last = pieceAt(offset + count - 1) + 1;
        else
            last = m_offsets[first] == offset ? first : first + 1;
    }

    Edit edit;
    edit.index = first;
    edit.offset = offset;
    edit.removed.assign(m_pieces.begin() + static_cast<std::ptrdiff_t>(first),
                        m_pieces.begin() + static_cast<std::ptrdiff_t>(last));
    // Keeps what the first touched piece holds before offset. E.g. a piece at 10 of length 20 and
    // offset 15 leave a left piece of length 5.
    if (first < last && m_offsets[first] < offset) {
        const Piece& left = m_pieces[first];
        edit.inserted.push_back(Piece{left.added, left.start, offset - m_offsets[first]});
    }
    if (!bytes.empty()) {
        Piece piece{true, m_added.size(), bytes.size()};
        m_added.insert(m_added.end(), bytes.begin(), bytes.end());
        // Typing byte after byte extends one piece instead of adding a piece per key.
        if (edit.inserted.empty() && first > 0) {
            const Piece& before = m_pieces[first - 1];
            // The previous piece can grow only when it ends where the new bytes begin in m_added.
            // It is then swapped for the longer piece, so undo restores it unchanged.
            if (before.added && before.start + before.length == piece.start) {
                piece = Piece{true, before.start, before.length + piece.length};
                edit.index = first - 1;
                edit.removed.insert(edit.removed.begin(), before);
            }
        }
        edit.inserted.push_back(piece);
    }
    if (first < last) {
        const std::uint64_t end = offset + count;
        const Piece& right = m_pieces[last - 1];
        const std::uint64_t rightEnd = m_offsets[last - 1] + right.length;
        // Keeps the tail of the last touched piece past the removed range, starting that far into
        // its source.
        if (end < rightEnd) {
            edit.inserted.push_back(
                Piece{right.added, right.start + (end - m_offsets[last - 1]), rightEnd - end});
        }
    }

    splice(edit.index, edit.removed.size(), edit.inserted);
    m_undo.push_back(std::move(edit));
    m_redo.clear();
    m_amendable.reset();
    // Only a single byte written over at most one byte may be amended; every other edit clears
    // that.
    if (bytes.size() == 1 && count <= 1)
        m_amendable = offset;
}

void ByteDocument::overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    replace(offset, bytes.size(), bytes);
}

void ByteDocument::insert(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    replace(offset, 0, bytes);
}

void ByteDocument::remove(std::uint64_t offset, std::uint64_t count) {
    replace(offset, count, {});
}

bool ByteDocument::amendLastEdit(std::uint64_t offset, std::uint8_t value) {
    if (m_amendable != offset)
        return false;
    // The byte written last is the last one of the buffer, and only that edit refers to it.
    m_added.back() = value;
    return true;
}

std::optional<std::uint64_t> ByteDocument::undo() {
    if (m_undo.empty())
        return std::nullopt;
    Edit edit = std::move(m_undo.back());
    m_undo.pop_back();
    // Undo swaps back: the pieces the edit inserted at its index give way to those it removed.
    splice(edit.index, edit.inserted.size(), edit.removed);
    m_amendable.reset();
    const std::uint64_t offset = edit.offset;
    m_redo.push_back(std::move(edit));
    return offset;
}

std::optional<std::uint64_t> ByteDocument::redo() {
    if (m_redo.empty())
        return std::nullopt;
    Edit edit = std::move(m_redo.back());
    m_redo.pop_back();
    splice(edit.index, edit.removed.size(), edit.inserted);
    m_amendable.reset();
    const std::uint64_t offset = edit.offset;
    m_undo.push_back(std::move(edit));
    return offset;
}

Status ByteDocument::saveTo(std::filesystem::path path) {
    // Saving through a symbolic link updates the file it points to and keeps the link.
    Result<ReplacementFile> replacement = ReplacementFile::create(path);
    if (!replacement)
        return replacement.error();
    const std::filesystem::path target = replacement.value().target();
    std::error_code ec;
    // Comparing the resolved target catches a save through a link to the open file. An error from
    // equivalent counts as a different file.
    const bool overOwnFile =
        !m_file.path().empty() && std::filesystem::equivalent(target, m_file.path(), ec);
    // One buffer for any size; the original bytes are read a block at a time.
    std::vector<std::uint8_t> buffer(SaveChunk);
    for (const Piece& piece : m_pieces) {
        for (std::uint64_t skip = 0; skip < piece.length;) {
            const std::span<std::uint8_t> chunk(
                buffer.data(),
                static_cast<std::size_t>(std::min<std::uint64_t>(SaveChunk, piece.length - skip)));
            // A short read returns before commit, so the target is never replaced by a file that
            // is missing bytes.
            if (readPiece(piece, skip, chunk) < chunk.size())
                return unreadableSource(target, m_file.path());
            if (Status written = replacement.value().write(chunk); !written)
                return written;
            skip += chunk.size();
        }
    }
    std::filesystem::path backup;
    if (overOwnFile)
        backup = target.string() + ".bak";
    if (Status committed = replacement.value().commit(backup); !committed)
        return committed;

    // The old reader holds the old file, now the backup, open until the saved file replaces it.
    Result<FileBlockReader> saved = FileBlockReader::open(path);
    if (!saved)
        return saved.error();
    *this = ByteDocument(std::move(saved).value());
    return success();
}

} // namespace lumetra
