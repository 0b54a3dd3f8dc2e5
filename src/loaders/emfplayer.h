#pragma once

#include "core/decoders/metafilerecords.h"
#include "loaders/metafiledevice.h"

// Plays the records of an EMF onto a metafile device. EMF+ records in comments are skipped:
// the GDI records that dual-mode files carry beside them draw the same picture.
class EmfPlayer {
public:
    explicit EmfPlayer(MetafileDevice& device) : m_device(device) {}
    void play(const lumetra::MetafileDocument& document);

private:
    void playRecord(std::uint32_t type, const lumetra::RecordParams& p);
    bool playShape(std::uint32_t type, const lumetra::RecordParams& p);
    bool playState(std::uint32_t type, const lumetra::RecordParams& p);
    void createObject(std::uint32_t type, const lumetra::RecordParams& p);
    void drawBitmapRecord(std::uint32_t type, const lumetra::RecordParams& p);
    void regionRecord(std::uint32_t type, const lumetra::RecordParams& p);
    void extTextOut(std::uint32_t type, const lumetra::RecordParams& p);
    void smallTextOut(const lumetra::RecordParams& p);
    void polyDraw(const lumetra::RecordParams& p, bool small);
    void gradientFill(const lumetra::RecordParams& p);

    MetafileDevice& m_device;
};
