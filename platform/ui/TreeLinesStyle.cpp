/*
 * Draws tree branch indicators with a separately created Windows style and every other primitive
 * with the proxied base style; showTreeLines gives each tree its own instance, deleted with the
 * tree.
 */
#include "platform/ui/TreeLinesStyle.h"
#include <QStyleFactory>
#include <QTreeView>

TreeLinesStyle::TreeLinesStyle() : lines_(QStyleFactory::create(QStringLiteral("Windows"))) {}

TreeLinesStyle::~TreeLinesStyle() = default;

void TreeLinesStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    // The factory may return null when that style is absent; branches then draw like everything
    // else.
    if (element == PE_IndicatorBranch && lines_)
        lines_->drawPrimitive(element, option, painter, widget);
    else
        QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void showTreeLines(QTreeView* tree)
{
    auto* style = new TreeLinesStyle;
    style->setParent(tree);
    tree->setStyle(style);
}
