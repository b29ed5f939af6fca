#pragma once

namespace qv
{

// Marks a control that paints itself and draws an inactive look while its
// window is not the active one (canvases, list boxes, utility buttons and
// bars). The base window and the base panel repaint every such control when
// their window is activated or deactivated; Qt alone repaints only where the
// palette's active and inactive colours differ.
class OwnerDrawn
{
public:
    virtual ~OwnerDrawn() = default;
};

} // namespace qv
