#pragma once

#include "core/decoders/metafilerecords.h"
#include "loaders/metafiledevice.h"

// Plays the records of a WMF onto a metafile device. Its logical space is mapped onto the
// picture through the window alone: the viewport is the picture, as when a program draws a
// placeable metafile into a rectangle.
class WmfPlayer {
public:
    explicit WmfPlayer(MetafileDevice& device) : m_device(device) {}
    void play(const lumetra::MetafileDocument& document);

private:
    void playRecord(std::uint16_t function, const lumetra::RecordParams& p);
    void createObject(std::uint16_t function, const lumetra::RecordParams& p);
    void drawBitmapRecord(std::uint16_t function, const lumetra::RecordParams& p);
    void textOut(const lumetra::RecordParams& p);
    void extTextOut(const lumetra::RecordParams& p);
    void regionRecord(std::uint16_t function, const lumetra::RecordParams& p);
    QString decodeText(std::span<const std::uint8_t> bytes) const;

    MetafileDevice& m_device;
};
