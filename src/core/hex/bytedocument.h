#pragma once

#include "core/hex/fileblockreader.h"
#include "core/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace lumetra {

// The bytes of a file as the user edits them: the file stays open and untouched, read a block
// at a time, and the edits live in a piece table over it (spans of the file and of an
// append-only buffer of typed bytes). Memory grows with the edits, never with the file, so any
// size opens at once.
class ByteDocument {
public:
    // An empty document backed by no file.
    ByteDocument() = default;

    // Error codes are errno values.
    static Result<ByteDocument> open(const std::filesystem::path& path);

    // The file the document was opened from or last saved to; empty for a new document.
    const std::filesystem::path& path() const { return m_file.path(); }
    std::uint64_t size() const { return m_size; }
    bool isModified() const { return !m_undo.empty(); }
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    // Copies the bytes from offset into out and returns how many there were: fewer at the end,
    // and fewer where another program has since shortened the file (or it cannot be read), the
    // count then stopping at the first missing byte. When edited is given it must be as long as
    // out and tells which bytes come from edits.
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> out,
                     std::span<bool> edited = {}) const;

    // Every edit is one undo step. Offsets may be at most size(); counts reaching past the end
    // are cut there.
    void replace(std::uint64_t offset, std::uint64_t count, std::span<const std::uint8_t> bytes);
    // Writes over the bytes at offset; what reaches past the end appends.
    void overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    void insert(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    void remove(std::uint64_t offset, std::uint64_t count);
    // When the last edit wrote the single byte at offset, sets it to value within that same
    // undo step (both nibbles typed into a byte undo together) and returns true.
    bool amendLastEdit(std::uint64_t offset, std::uint8_t value);

    // Both return the offset where the edit took place, nothing when there is none.
    std::optional<std::uint64_t> undo();
    std::optional<std::uint64_t> redo();

    // Streams the document to a temporary file beside path and renames it into place. Saving
    // over the document's own file keeps the original as "<file name>.bak" (replacing an older
    // one). Afterwards the document shows the saved file, unmodified, with no undo history. On
    // failure, also when bytes of the original file can no longer be read, the files on disk
    // and the document are as before.
    Status saveTo(std::filesystem::path path);

private:
    struct Piece {
        bool added = false; // from m_added, else from the file
        std::uint64_t start = 0;
        std::uint64_t length = 0;
    };
    // One edit as the pieces it swapped at index, so undo and redo restore the table exactly.
    struct Edit {
        std::size_t index = 0;
        std::vector<Piece> removed;
        std::vector<Piece> inserted;
        std::uint64_t offset = 0;
    };

    explicit ByteDocument(FileBlockReader file);
    std::size_t pieceAt(std::uint64_t offset) const;
    void splice(std::size_t index, std::size_t count, std::span<const Piece> pieces);
    // Copies from skip into the piece; fewer bytes when the file no longer has them.
    std::size_t readPiece(const Piece& piece, std::uint64_t skip,
                          std::span<std::uint8_t> out) const;

    FileBlockReader m_file;
    std::vector<std::uint8_t> m_added;
    std::vector<Piece> m_pieces;
    std::vector<std::uint64_t> m_offsets; // document offset of each piece, for binary search
    std::uint64_t m_size = 0;
    std::vector<Edit> m_undo;
    std::vector<Edit> m_redo;
    std::optional<std::uint64_t> m_amendable; // offset of the single byte the last edit wrote
};

} // namespace lumetra
