#pragma once
// DOS failure codes as the installer sees them: 0 is success.

#include <cstdint>

namespace platform {

using DosError = std::uint16_t;

namespace dos {
inline constexpr DosError kOk = 0;
inline constexpr DosError kFileNotFound = 2;
inline constexpr DosError kPathNotFound = 3;
inline constexpr DosError kTooManyOpenFiles = 4;
inline constexpr DosError kAccessDenied = 5;
inline constexpr DosError kInvalidDrive = 15;
inline constexpr DosError kNotSameDevice = 17;
inline constexpr DosError kDiskReadError = 100;
inline constexpr DosError kDiskWriteError = 101;  // a write stored fewer bytes than asked
inline constexpr DosError kFileNotOpen = 103;
inline constexpr DosError kNotOpenForInput = 104;
inline constexpr DosError kNotOpenForOutput = 105;
inline constexpr DosError kInvalidNumber = 106;
inline constexpr DosError kWriteProtected = 150;  // 150 + device error 0
inline constexpr DosError kDriveNotReady = 152;   // 150 + device error 2
inline constexpr DosError kDataError = 154;       // 150 + device error 4: damaged data
inline constexpr DosError kHardwareFailure = 162; // 150 + device error 12
}  // namespace dos

}  // namespace platform
