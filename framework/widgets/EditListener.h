#pragma once

#include <string>

namespace Kolvi {

// What an edit field reports, keyed by its id. The Accepts operations may
// veto a key, a typed character or a whole edit; by default all pass.
class EditListener {
public:
    virtual ~EditListener() = default;

    virtual void EditTextEntered(int /*id*/, const std::string& /*text*/) { }
    virtual bool AcceptsKey(int /*id*/, int /*key*/) { return true; }
    virtual bool AcceptsChar(int /*id*/, char /*c*/) { return true; }
    virtual bool AcceptsText(int /*id*/, const std::string& /*text*/) { return true; }
};

} // namespace Kolvi
