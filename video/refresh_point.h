// Whether an H.264 keyframe may be the recovery point of a periodic intra refresh, read from its packet's NAL units
// without decoding it. Demuxers and parsers flag as a keyframe an IDR picture, and also any picture with a recovery
// point SEI message; a decoder started at the latter gives out no picture until `recovery_frame_cnt` pictures later,
// when the refresh has swept the whole picture (an open group's keyframe says 0: it is whole itself). So a packet
// may start a refresh unless it holds an IDR slice or a recovery point whose count is 0; a keyframe that says
// neither may too (the container's flag is all there is).
//
// The packet's NAL units are delimited by start codes (Annex B: transport streams, AVI, a bare stream) or, when the
// stream's extradata is an avcC record (MP4, MOV, MKV), prefixed by their lengths in the record's size. The SEI's
// payload is read after its emulation prevention bytes are taken out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace murtesk::video {

bool MayStartRefresh(const std::uint8_t* data, std::size_t size, const std::uint8_t* extradata,
                     std::size_t extradataSize);

}  // namespace murtesk::video
