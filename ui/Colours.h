#pragma once

#include <QColor>

// The colours the windows use by name.
namespace Colours {
inline const QColor fuchsia{255, 0, 255};
inline const QColor aqua{0, 255, 255};
inline const QColor yellow{255, 255, 0};
inline const QColor lime{0, 255, 0};
inline const QColor green{0, 128, 0};
inline const QColor blue{0, 0, 255};
inline const QColor red{255, 0, 0};
inline const QColor teal{0, 128, 128};
} // namespace Colours
