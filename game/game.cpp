// The game library: subsystems land in game/<subsystem>/ as they are built.
namespace game {}
