/*
 * Checks what renderers, materials, meshes, lines and trails report. Each test builds objects in
 * the runtime the fixture has just reset, changes them and reads the result straight back; the
 * trail test alone steps frames, since its points depend on time. Log counts start at zero in each
 * test, so a refused value shows both as a raised count and as data that stayed as it was.
 */
#include "RenderFixture.hpp"

#include "engine/Assets.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/Json.hpp"

#include <limits>

using namespace engine;

namespace {
void ExpectVec(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}
}  // namespace

TEST_F(RenderTest, WorldBoundsFollowScaleRotationAndParents) {
    struct Case {
        const char* name;
        PrimitiveType mesh;
        Vector3 parentScale, position, euler, scale;
        Vector3 center, extents;
    };
    const float s2 = std::sqrt(2.f);
    // Extents are half sizes of the world-aligned box. A 4 x 1 x 2 cube has halves 2, 0.5, 1; a
    // quarter turn about y swaps x and z, giving 1, 0.5, 2. At 45 degrees a half size of 1 reaches
    // cos 45 + sin 45 = sqrt(2). The capsule's 0.5, 1, 0.5 becomes 1, 0.5, 0.5 when turned about
    // z, and the parent's scale doubles both that and its x position.
    const Case cases[] = {
        {"unit cube", PrimitiveType::Cube, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
        {"scaled and turned a quarter", PrimitiveType::Cube, {1, 1, 1}, {10, 0, 0}, {0, 90, 0}, {4, 1, 2},
         {10, 0, 0}, {1, 0.5f, 2}},
        {"turned 45 degrees", PrimitiveType::Cube, {1, 1, 1}, {0, 3, 0}, {0, 45, 0}, {2, 2, 2}, {0, 3, 0},
         {s2, 1, s2}},
        {"under a scaled parent", PrimitiveType::Capsule, {2, 2, 2}, {1, 0, 0}, {0, 0, 90}, {1, 1, 1}, {2, 0, 0},
         {2, 1, 1}},
    };
    for (const Case& c : cases) {
        GameObject* parent = GameObject::Create("Parent");
        parent->transform()->SetLocalScale(c.parentScale);
        GameObject* go = GameObject::Create(c.name, parent);
        go->transform()->SetLocalPosition(c.position);
        go->transform()->SetLocalEulerAngles(c.euler);
        go->transform()->SetLocalScale(c.scale);
        go->AddComponent<MeshFilter>()->SetPrimitive(c.mesh);
        auto* r = go->AddComponent<MeshRenderer>();
        Bounds b = r->bounds();
        ExpectVec(b.center, c.center, c.name);
        ExpectVec(b.extents, c.extents, c.name);
    }
}

TEST_F(RenderTest, DynamicMeshRefusesBadTrianglesAndKeepsItsData) {
    GameObject* go = GameObject::Create("Skid");
    auto* filter = go->AddComponent<MeshFilter>();
    auto* r = go->AddComponent<MeshRenderer>();
    Mesh* m = filter->mesh();
    m->vertices = {{0, 0, 0}, {0, 0, 4}, {1, 0, 4}, {1, 0, 0}};
    ASSERT_TRUE(m->SetTriangles({0, 1, 2, 0, 2, 3}));
    m->RecalculateBounds();
    m->RecalculateNormals();
    // Index 9 lies past the four vertices, and the next list is not a multiple of three. Both are
    // refused whole, leaving the six indices set above.
    EXPECT_FALSE(m->SetTriangles({0, 1, 9}));
    EXPECT_FALSE(m->SetTriangles({0, 1}));
    EXPECT_EQ(m->triangles.size(), 6u);
    ASSERT_EQ(m->normals.size(), 4u);
    // The sign depends on the winding, which this test leaves open, so only the size along y is
    // checked.
    EXPECT_NEAR(std::fabs(m->normals[0].y), 1.f, 1e-5f);
    ExpectVec(r->bounds().center, {0.5f, 0, 2}, "strip");
    EXPECT_TRUE(m->IsValid());
    // Two colours for four vertices: writing the field directly passes no check, so IsValid() is
    // what notices the mismatch and says why.
    m->colors.resize(2);
    std::string why;
    EXPECT_FALSE(m->IsValid(&why));
    EXPECT_FALSE(why.empty());
}

TEST_F(RenderTest, OwnMaterialIsACopyAndTheSharedOneReachesEveryUser) {
    auto metal = std::make_shared<Material>();
    metal->name = "Metal";
    metal->SetFloat("_Glossiness", 0.5f);
    Materials::Add("Metal", metal);

    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(Materials::Get("Metal"));
    b->SetSharedMaterial(Materials::Get("Metal"));
    ASSERT_EQ(a->sharedMaterial(), b->sharedMaterial());

    // The track scroll writes the renderer's own material only.
    a->material()->mainTextureOffset += Vector2(0, 0.25f);
    a->material()->color = Color::red();
    // The first material() call above made the copy, and from then on drawnMaterial() prefers it
    // to the shared one.
    EXPECT_NE(a->material(), a->sharedMaterial());
    EXPECT_EQ(a->drawnMaterial()->mainTextureOffset, Vector2(0, 0.25f));
    EXPECT_EQ(b->drawnMaterial()->mainTextureOffset, Vector2(0, 0));
    EXPECT_EQ(metal->color, Color::white());

    // A change to the shared material reaches renderers without their own copy.
    b->sharedMaterial()->SetFloat("_Glossiness", 0.9f);
    EXPECT_FLOAT_EQ(b->drawnMaterial()->GetFloat("_Glossiness"), 0.9f);
    // The copy was taken while the value was still 0.5 and has no link back, so the later 0.9 does
    // not reach it.
    EXPECT_FLOAT_EQ(a->drawnMaterial()->GetFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(a->material(), a->material()) << "the copy is made once";

    // Named texture properties other than the main one keep their own offset and scale.
    Material* m = a->material();
    m->SetTextureScale("_DetailTex", {3, 4});
    // _MainTex is the same slot as the mainTexture fields, so this replaces the 0.25 scrolled in
    // above, while the _DetailTex scale leaves mainTextureScale at 1, 1.
    m->SetTextureOffset("_MainTex", {0.1f, 0.2f});
    EXPECT_EQ(m->GetTextureScale("_DetailTex"), Vector2(3, 4));
    EXPECT_EQ(m->mainTextureScale, Vector2(1, 1));
    EXPECT_EQ(m->mainTextureOffset, Vector2(0.1f, 0.2f));
}

TEST_F(RenderTest, MaterialFieldsReadAnAssetNameOrInlineFieldsAndReportAMissingName) {
    Materials::Add("Glass", std::make_shared<Material>());
    LoadContext ctx;
    ctx.file = "test.json";
    std::shared_ptr<Material> slot;
    // A string is looked up among the registered materials and gives the shared instance; an
    // object, as below, builds a new material from its fields.
    ReadField(slot, Json("Glass"), ctx);
    EXPECT_EQ(slot, Materials::Get("Glass"));
    ReadField(slot, Json::parse(R"({"color": [1, 0, 0, 0.5], "floats": {"_Speed": 2}, "mainTextureScale": [2, 1]})"), ctx);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->color, Color(1, 0, 0, 0.5f));
    EXPECT_FLOAT_EQ(slot->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(slot->GetFloat("_Speed"), 2.f);
    EXPECT_EQ(slot->mainTextureScale, Vector2(2, 1));
    auto kept = slot;
    int warnings = Log::WarningCount() + Log::ErrorCount();
    ReadField(slot, Json("NoSuchMaterial"), ctx);
    EXPECT_EQ(slot, kept) << "a missing name leaves the value as it was";
    EXPECT_GT(Log::WarningCount() + Log::ErrorCount(), warnings);
}

TEST_F(RenderTest, ACopiedRendererHoldsWhatItsWrittenMaterialLoadsBack) {
    auto metal = std::make_shared<Material>();
    metal->name = "Metal";
    Materials::Add("Metal", metal);
    auto namesake = std::make_shared<Material>();  // named so, but not the shared one: written inline
    namesake->name = "Metal";
    namesake->color = Color(0, 1, 0, 1);
    auto unnamed = std::make_shared<Material>();
    unnamed->color = Color::red();
    unnamed->SetFloat("_Glossiness", 0.75f);
    unnamed->SetColor("_EmissionColor", Color(0.25f, 0.5f, 1, 1));
    auto refused = std::make_shared<Material>();  // a value its read refuses: the JSON way reports it
    refused->SetFloat("_Speed", std::numeric_limits<float>::quiet_NaN());
    struct Case {
        const char* why;
        std::shared_ptr<Material> slot;
        bool same;  // the copy holds the source's instance
    };
    // Only an empty slot and the registered Metal lead back to the same instance. The namesake
    // shows that a matching name is not enough.
    const Case cases[] = {
        {"none", nullptr, true},
        {"the shared one of its name", metal, true},
        {"a namesake of the shared one", namesake, false},
        {"an unnamed one", unnamed, false},
        {"one with a value its read refuses", refused, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GameObject* source = GameObject::Create("Painted");
        auto* r = source->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(c.slot);
        Json list = Json::array();
        Assets::WriteTree(source, list.emplace_back());
        // One baseline serves both ways: building from the JSON adds some warnings and copying
        // must add as many again, hence twice the number. Where nothing is refused both sides are
        // 0.
        const int before = Log::WarningCount();
        auto built = Assets::BuildObjects(list, "written", source->scene().handle);
        ASSERT_EQ(built.size(), 1u);
        const int reported = Log::WarningCount() - before;
        GameObject* copy = Assets::CopyTree(source, "copied", source->scene().handle);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Log::WarningCount() - before, 2 * reported) << "the same reports either way";
        const auto& old = built.front()->GetComponent<MeshRenderer>()->sharedMaterialPtr();
        const auto& made = copy->GetComponent<MeshRenderer>()->sharedMaterialPtr();
        EXPECT_EQ(made == c.slot, c.same);
        EXPECT_EQ(old == c.slot, c.same);
        // For the none and shared cases both results hold the same pointer, so the two can differ
        // only here.
        if (!c.same) {
            EXPECT_NE(made, old) << "each way makes its own";
        }
        Json a, b;
        Assets::WriteTree(built.front(), a);
        Assets::WriteTree(copy, b);
        EXPECT_EQ(b.dump(), a.dump());
    }
}

TEST_F(RenderTest, VisibilityGoesThroughTheCameras) {
    auto* r = GameObject::Create("Box")->AddComponent<MeshRenderer>();
    r->primitive = PrimitiveType::Cube;
    // The camera made below stays at the origin unrotated and looks along +z, so z = 10 is in
    // front of it and z = -10 behind.
    r->transform()->SetPosition({0, 0, 10});
    EXPECT_FALSE(r->isVisible()) << "no camera, nothing seen";

    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->tag = "MainCamera";
    camObj->AddComponent<Camera>();
    EXPECT_TRUE(r->isVisible());
    r->transform()->SetPosition({0, 0, -10});
    EXPECT_FALSE(r->isVisible()) << "behind the camera";
    // Back in view first, so that being disabled is the only reason left for not being visible.
    r->transform()->SetPosition({0, 0, 10});
    r->SetEnabled(false);
    EXPECT_FALSE(r->isVisible()) << "a disabled renderer is not drawn";
}

TEST_F(RenderTest, LineSimplifyKeepsOnlyPointsBeyondTheTolerance) {
    struct Case {
        const char* name;
        std::vector<Vector3> in;
        float tolerance;
        std::vector<Vector3> out;
    };
    // The expected points follow from measuring each point against the line between the kept
    // points around it. For the corner, (2, 0, 0) lies about 1.77 off the line from end to end and
    // stays; its neighbours are then within 0.5 of the shorter lines. In the last case (1, 0.3, 0)
    // is only 0.3 from the base line, but about 0.67 from the line to the peak (2, 3, 0), so it
    // stays.
    const Case cases[] = {
        {"empty", {}, 0.5f, {}},
        {"two points stay", {{0, 0, 0}, {5, 0, 0}}, 10.f, {{0, 0, 0}, {5, 0, 0}}},
        {"collinear collapse", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0.01f, {{0, 0, 0}, {3, 0, 0}}},
        {"small wobble dropped", {{0, 0, 0}, {1, 0.2f, 0}, {2, -0.2f, 0}, {3, 0, 0}}, 0.5f, {{0, 0, 0}, {3, 0, 0}}},
        {"corner kept", {{0, 0, 0}, {1, 0.1f, 0}, {2, 0, 0}, {2, 0, 2}, {2.1f, 0, 4}}, 0.5f,
         {{0, 0, 0}, {2, 0, 0}, {2.1f, 0, 4}}},
        {"zero tolerance keeps every bend", {{0, 0, 0}, {1, 0.01f, 0}, {2, 0, 0}}, 0.f,
         {{0, 0, 0}, {1, 0.01f, 0}, {2, 0, 0}}},
        {"peak beyond the tolerance splits both sides", {{0, 0, 0}, {1, 1.6f, 0}, {2, 3, 0}, {3, 1.4f, 0}, {4, 0, 0}},
         0.5f, {{0, 0, 0}, {2, 3, 0}, {4, 0, 0}}},
        {"a side point off its sub-line stays", {{0, 0, 0}, {1, 0.3f, 0}, {2, 3, 0}, {4, 0, 0}}, 0.5f,
         {{0, 0, 0}, {1, 0.3f, 0}, {2, 3, 0}, {4, 0, 0}}},
    };
    auto* line = GameObject::Create("Route")->AddComponent<LineRenderer>();
    for (const Case& c : cases) {
        line->SetPositions(c.in);
        line->Simplify(c.tolerance);
        EXPECT_EQ(line->positions, c.out) << c.name;
        std::vector<Vector3> free;
        SimplifyPolyline(c.in, c.tolerance, free);
        EXPECT_EQ(free, c.out) << c.name;
    }
    // With two positions the valid indices are 0 and 1; setting index 5 must not grow the line.
    line->SetPositionCount(2);
    line->SetPosition(5, {1, 1, 1});  // reported, ignored
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_GT(Log::ErrorCount(), 0);
}

TEST_F(RenderTest, TrailRecordsMovementAndForgetsOldPoints) {
    GameObject* go = GameObject::Create("Bike");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.5f;
    // Points are laid 0.5 m apart, about every fifth frame: x = 0, 0.5 and so on to 2.5, six in
    // all, with the object ending at 2.9. The limits of 5 to 7 and the 0.11 m leave room for a
    // point laid one frame late through rounding.
    for (int i = 0; i < 30; ++i) {  // 0.5 s, moving 0.1 m a frame
        go->transform()->SetPosition({0.1f * i, 0, 0});
        Frames(1);
    }
    int n = trail->positionCount();
    EXPECT_GE(n, 5);
    EXPECT_LE(n, 7);
    EXPECT_NEAR(trail->GetPosition(n - 1).x, 2.5f, 0.11f);
    trail->emitting = false;
    // One frame more than the half second a point lives, with none being added, so even the newest
    // has expired.
    Frames(31);
    EXPECT_EQ(trail->positionCount(), 0);
    trail->emitting = true;
    Frames(1);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
}

// Lighting reads the stored normals, culling the winding: both must say the same outside.
TEST_F(RenderTest, PrimitiveNormalsPointOutOfTheirFrontFaces) {
    for (PrimitiveType type : {PrimitiveType::Cube, PrimitiveType::Quad, PrimitiveType::Plane, PrimitiveType::Sphere,
                               PrimitiveType::Capsule, PrimitiveType::Cylinder}) {
        auto m = Mesh::Primitive(type);
        SCOPED_TRACE(m->name);
        ASSERT_EQ(m->normals.size(), m->vertices.size());
        int wrong = 0, faces = 0;
        for (size_t t = 0; t + 2 < m->triangles.size(); t += 3) {
            int a = m->triangles[t], b = m->triangles[t + 1], c = m->triangles[t + 2];
            // The cross product of two edges points out of the face its winding makes the front.
            // Its length is twice the area, so a near-zero one has no usable direction.
            Vector3 face = glm::cross(m->vertices[b] - m->vertices[a], m->vertices[c] - m->vertices[a]);
            if (glm::length(face) < 1e-8f) continue;  // a pole's sliver
            ++faces;
            Vector3 n = m->normals[a] + m->normals[b] + m->normals[c];
            if (glm::dot(face, n) <= 0) ++wrong;
        }
        // Without this, a mesh whose triangles were all skipped would pass.
        EXPECT_GT(faces, 0);
        EXPECT_EQ(wrong, 0);
        // Around the origin, an outward normal of a cube or sphere points the same way as its
        // vertex position, giving a positive dot product. A flat shape through the origin would
        // give 0.
        if (type != PrimitiveType::Cube && type != PrimitiveType::Sphere) continue;
        for (size_t i = 0; i < m->vertices.size(); ++i) {
            EXPECT_GT(glm::dot(m->normals[i], m->vertices[i]), 0.f) << "vertex " << i << " faces inward";
        }
    }
}
