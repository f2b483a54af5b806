// Making the engine's objects from platform code, and the seams through
// which later parts of the engine provide canvases and the class factory.
#pragma once

#include <vector>

#include "com/ComPtr.h"
#include "engine/geometry/Geometry.h"

namespace zolt::engine {

// The process's engine object (made on first use). Geometries created by
// class identifier answer it from get_Engine.
IZKREngine* ProcessEngine();

// A new engine object (its own export-grouping and marker flags).
HRESULT CreateEngine(IZKREngine** engine);

// New empty geometries of `engine` (null: the process's engine).
HRESULT CreatePath(IZKREngine* engine, IZKRPath** path);
HRESULT CreateMultiPath(IZKREngine* engine, IZKRMultiPath** multiPath);
HRESULT CreateMultiPoint(IZKREngine* engine, IZKRMultiPoint** multiPoint);

// Enumerators over a list of geometries or paths (references are held).
HRESULT CreateGeometryEnumerator(const std::vector<ComPtr<IZKRGeometry>>& geometries,
                                 IZKRGeometryEnumerator** enumerator);
HRESULT CreatePathEnumerator(const std::vector<ComPtr<IZKRPath>>& paths, IZKRPathEnum** enumerator);

// How IZKREngine::CreateCanvas makes an off-screen canvas; until one is
// installed it answers E_NOTIMPL. Null uninstalls.
using CanvasMaker = HRESULT (*)(IZKREngine* engine, IUnknown* description, IZKRCanvas** canvas);
void SetCanvasMaker(CanvasMaker maker);

}  // namespace zolt::engine
