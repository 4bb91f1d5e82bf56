#pragma once

// WideInteger: a signed integer twice as wide as std::int64_t, for products of two 64-bit
// values (pixel extents times sample or line counts, squared ellipse radii) that must not
// overflow before they are divided.
__extension__ using WideInteger = __int128;
