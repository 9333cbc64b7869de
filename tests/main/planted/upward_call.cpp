// Compiled but never linked: a host-layer object that calls the
// configuration menu, for the layer check to find.
namespace satchel {
struct Session;
void ConfigurationMenu(Session& s);
void PlantedUpwardCall(Session& s) { ConfigurationMenu(s); }
}  // namespace satchel
