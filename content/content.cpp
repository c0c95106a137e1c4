// Content registers its scenes and templates with the engine; see content/scenes/.
namespace content {}
