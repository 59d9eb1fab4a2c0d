// Status codes that every device operation returns and also leaves in the last status.
#pragma once

namespace zmu {

inline constexpr int kStatusOk = 0;
inline constexpr int kStatusNoDevice = 95;      // no device handle is open
inline constexpr int kStatusNoCassette = 240;   // the adapter answers, no cassette
inline constexpr int kStatusWriteError = 244;   // a commit failed, or never finished
inline constexpr int kStatusLinkFailure = 255;  // library, discovery or an exchange failed

}  // namespace zmu
