/*
 * Caches standard icons per style and pixmap id, so a repeated request returns the stored icon
 * without asking the style again. The first icon cached for a style hooks its destroyed signal,
 * which removes all that style's entries.
 */
#include "widgets/StandardIcons.h"

#include <QHash>
#include <QPair>

#include <algorithm>

namespace {
using Key = QPair<const QStyle*, int>;

QHash<Key, QIcon>& cache()
{
    static QHash<Key, QIcon> icons;
    return icons;
}
} // namespace

QIcon sharedStandardIcon(const QStyle* style, QStyle::StandardPixmap which)
{
    QHash<Key, QIcon>& icons = cache();
    const Key key(style, int(which));
    const auto found = icons.constFind(key);
    if (found != icons.constEnd())
        return *found;
    // A later style may be allocated where a destroyed one stood: its icons go with it.
    const bool firstOfStyle = std::none_of(icons.keyBegin(), icons.keyEnd(),
                                           [style](const Key& k) { return k.first == style; });
    // Connecting only for a style's first icon gives each style one removal handler, not one per
    // cached icon.
    if (firstOfStyle)
        QObject::connect(style, &QObject::destroyed, [style] {
            cache().removeIf([style](const QHash<Key, QIcon>::iterator& it) { return it.key().first == style; });
        });
    const QIcon icon = style->standardIcon(which);
    icons.insert(key, icon);
    return icon;
}
