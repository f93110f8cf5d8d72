/*
 * Registers Text for reflection, with its text as a field.
 */
#include "platform/ui/text.h"

#include "platform/reflection/component_registry.h"

namespace vantrel {

VANTREL_REGISTER_COMPONENT(Text, [](auto& t) { t.Field("text", &Text::text); });

}  // namespace vantrel
