#pragma once

#include "core/decoders/faxpage.h"
#include "core/result.h"

#include <filesystem>
#include <memory>

namespace lumetra {

// A fax document: a TIFF file (class F faxes with CCITT G3 or G4 pages, and any other TIFF
// pages), a raw G3 file or a DCX file. Opening reads only what gives the page count; each page
// is decoded when asked for, so paging through a long fax costs one page at a time.
//
// Errors are errno values: the open error of the file; EINVAL for a file that is none of these
// or a page that cannot be decoded; ERANGE for a page the file does not have; EFBIG for a page
// above kMaxDecodedImageBytes of RGBA pixels; ENOMEM when memory runs out.
class FaxDocument {
public:
    // What each kind of file gives.
    class Source {
    public:
        virtual ~Source() = default;
        virtual int pageCount() const = 0;
        virtual Result<FaxPage> page(int index) = 0;
    };

    static Result<FaxDocument> open(const std::filesystem::path& path);

    explicit FaxDocument(std::unique_ptr<Source> source) : m_source(std::move(source)) {}

    int pageCount() const { return m_source->pageCount(); }
    // Page `index`, from 0.
    Result<FaxPage> page(int index);

private:
    std::unique_ptr<Source> m_source;
};

} // namespace lumetra
