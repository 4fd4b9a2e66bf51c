// Shared helpers of the Scene3D tests: building a scene outside the renderer, content closures made
// from lambdas, and a stand-in GPU that records the jobs it is given.
#pragma once

#include "ui/paint/scene3d.hpp"
#include "support/closures.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace scene3dtest {

// Runs `body` with a fresh scene in the thread's slot and returns what it built.
template <class F> ui::Scene3DContent build(F&& body) {
    std::optional<ui::Scene3DContent> kept = ui::ui_scene3d_swap(ui::Scene3DContent{});
    body();
    std::optional<ui::Scene3DContent> built = ui::ui_scene3d_swap(std::move(kept));
    EXPECT_TRUE(built.has_value());
    return built ? std::move(*built) : ui::Scene3DContent{};
}

// A content closure that calls a std::function owned by the caller (which must outlive it).
inline ui::Closure content(const std::function<void(double, double)>& body) {
    rt::Fn<void(double, double)> f = support::drawing(body);
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void(double, double)>::invoker()),
                              f.release());
}

// What the stand-in GPU saw: a copy of every job, and the colour it answers with.
struct FakeGpu {
    struct Job {
        std::vector<ui::SolidVertex> opaque, translucent;
        std::vector<ui::LineVertex> lines;
        ui::Scene uniforms;
        std::array<float, 4> clear;
        uint32_t width = 0, height = 0;
    };
    std::vector<Job> jobs;
    bool answer = true;
    uint8_t pixel[4] = {188, 0, 0, 128};
};

inline FakeGpu*& fakeGpu() {
    static FakeGpu* current = nullptr;
    return current;
}

inline std::optional<std::vector<uint8_t>> fakeDraw(const ui::Scene3DJob& job) {
    FakeGpu& g = *fakeGpu();
    g.jobs.push_back({{job.opaque.begin(), job.opaque.end()},
                      {job.translucent.begin(), job.translucent.end()},
                      {job.lines.begin(), job.lines.end()},
                      job.uniforms,
                      job.clear,
                      job.pixelWidth,
                      job.pixelHeight});
    if (!g.answer) return std::nullopt;
    std::vector<uint8_t> out(size_t(job.pixelWidth) * job.pixelHeight * 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = g.pixel[i % 4];
    return out;
}

// Installs the stand-in for one test and puts the previous hook and an empty cache back afterwards.
class FakeGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = ui::ui_scene3d_gpu_hook();
        fakeGpu() = &gpu;
        ui::ui_scene3d_set_gpu_hook(&fakeDraw);
        ui::ui_scene3d_cache_clear();
    }
    void TearDown() override {
        ui::ui_scene3d_cache_clear();
        ui::ui_scene3d_set_gpu_hook(previous_);
        fakeGpu() = nullptr;
    }
    FakeGpu gpu;

private:
    ui::Scene3DGpuDraw previous_ = nullptr;
};

} // namespace scene3dtest
