#include "framework/app/KolviAppBase.h"

// Images of the display: made by the display once it exists.

namespace Kolvi {

DDInterface* KolviAppBase::GetDDDisplay() const
{
    return nullptr;
}

DDImage* KolviAppBase::NewDisplayImage()
{
    return nullptr;
}

DDImage* KolviAppBase::CopyScreenImage()
{
    return nullptr;
}

} // namespace Kolvi
