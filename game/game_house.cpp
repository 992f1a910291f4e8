// The house: rooms and their lights, the tenants who walk in and out, and the lit-room pictures.
#include <algorithm>
#include <cstring>

#include "game/game.h"
#include "game/game_assets.h"
#include "scene/counter.h"
#include "scene/frame_buffer.h"
#include "scene/sprite.h"

namespace game {

void Game::extendTenantImages() {
    for (auto& set : assets_.tenantImages) {
        // Only a freshly loaded set of three is extended; a set left over from an earlier game
        // (its resource missing now) already holds the whole cycle.
        if (set.count() != 3) continue;
        set.appendCopy(*set.get(1));  // walking cycle 0, 1, 2, 1 facing left
        for (int i = 0; i < 4; ++i) {
            scene::Image* image = set.appendCopy(*set.get(i));
            for (int y = 0; y < image->height(); ++y)
                std::reverse(image->row(y), image->row(y) + image->width());
            image->buildRunList();
        }
    }
}

void Game::setUpHouse(int tenantCount) {
    for (auto& floor : play_.rooms)
        for (auto& room : floor) room = Room{};

    // Marked rooms keep the first tenants of the level from owning them.
    for (int i = 0; i < 12; ++i) {
        const int floor = random_.below(floorCount);
        const int side = random_.below(sideCount);
        play_.room(floor, side).occupied = true;
    }

    // The count changes only here, together with the sprites it counts.
    play_.tenantCount = std::clamp(tenantCount, 0, maxTenants);
    for (int i = 0; i < play_.tenantCount; ++i) {
        auto* sprite = new scene::Sprite(&at(assets_.tenantImages, i % 4), &window_);
        sprite->setVisible(false);
        at(run_.tenants, i).sprite = sprite;
        enterRoom(i);
        sprite->setAnimating(true);
        add(sprite);
    }

    for (auto& floor : play_.rooms)
        for (auto& room : floor)
            if (room.occupied && !room.lit) room.occupied = false;
}

void Game::enterRoom(int index) {
    Tenant& tenant = at(run_.tenants, index);
    scene::Sprite& sprite = *tenant.sprite;

    scene::Clock& clock = tenant.stayClock;
    clock.createDisplays(&assets_.digitImages, &window_);
    const int level = levelCounter_->get();
    int msPerSecond;
    if (level >= 40) {
        msPerSecond = random_.below(3) + 1;
    } else {
        const int b = 40 - level;
        msPerSecond = random_.below(3 * b) + b / 2;
    }
    // On level 39 the formula can give 0; a clock needs a unit of at least 1 ms.
    clock.msPerSecond = std::max(msPerSecond, 1);
    clock.setTime(1, 0);
    clock.start();

    sprite.setVisible(true);
    startWalk(index);

    int floor;
    do {
        floor = random_.below(floorCount);
    } while (floor == play_.heroFloor);
    tenant.floor = static_cast<std::int8_t>(floor);

    int kind = random_.below(2) + 1;
    if (floor % 2 == 1) kind += 2;
    Room& room = play_.room(floor, roomSide(kind));
    if (!room.occupied && !room.lit) {
        room.occupied = true;
        room.lit = true;
    } else {
        // Someone is there or the light is on: the tenant walks this stay unseen.
        sprite.setVisible(false);
    }

    const int y = at(floorY, floor) - ((floor == 1 || floor == 6) ? 6 : 11);
    sprite.setPositionXY(static_cast<float>(at(roomKinds, kind).entryX), static_cast<float>(y));
    tenant.roomKind = static_cast<std::int8_t>(kind);
}

void Game::startWalk(int index) {
    scene::Sprite& sprite = *at(run_.tenants, index).sprite;
    int v;
    if (random_.bit()) {
        v = random_.below(100) + 1;
        sprite.setFrameRange(TenantPicture::walkingLeft, TenantPicture::lastWalkingLeft);
        sprite.setVelocityX(static_cast<float>(-0.9 - 0.005 * v));
    } else {
        v = random_.below(100) + 1;
        sprite.setFrameRange(TenantPicture::walkingRight, TenantPicture::lastWalkingRight);
        sprite.setVelocityX(static_cast<float>(0.9 + 0.005 * v));
    }
    sprite.setFrameDelay((100 - v) / 50 + 4);
}

void Game::updateTenants() {
    for (int i = 0; i < play_.tenantCount; ++i) {
        Tenant& tenant = at(run_.tenants, i);
        scene::Sprite& sprite = *tenant.sprite;
        tenant.stayClock.tick();

        const int kind = tenant.roomKind;
        if (kind >= 1 && kind <= 4) {
            const int x = sprite.x();
            if (sprite.velocityX() < 0 && x < walkLeftLimit(kind, tenant.floor)) {
                sprite.setVelocityX(-sprite.velocityX());
                sprite.setFrameRange(TenantPicture::walkingRight, TenantPicture::lastWalkingRight);
            }
            if (sprite.velocityX() >= 0 && x > at(roomKinds, kind).walkRight) {
                sprite.setVelocityX(-sprite.velocityX());
                sprite.setFrameRange(TenantPicture::walkingLeft, TenantPicture::lastWalkingLeft);
            }
        }

        if (tenant.stayClock.expired()) {
            if (kind == 0) {
                enterRoom(i);
            } else {
                if (sprite.visible()) {
                    // The owner leaves and the light stays on.
                    Room& room = play_.room(tenant.floor, roomSide(kind));
                    room.occupied = false;
                    room.pointsTimer = 200;
                    litEmptyRooms_->add(1);
                }
                sprite.setVisible(false);
                tenant.roomKind = 0;
            }
        }

        if (tenant.pauseTicks != 0) {
            --tenant.pauseTicks;
            if (tenant.pauseTicks == 0) startWalk(i);
        }

        if (random_.below(230) == 0) {
            tenant.pauseTicks = static_cast<std::uint8_t>(random_.below(150));
            sprite.setVelocityX(0.0f);
            sprite.setFrameDelay(10000);
            sprite.setFrameRange(TenantPicture::standing, TenantPicture::standing);
        }
    }
}

void Game::drawLitRooms() {
    if (assets_.housePictures.count() <= HousePicture::lit) return;
    const scene::Image& lit = *assets_.housePictures.get(HousePicture::lit);
    for (int floor = 0; floor < floorCount; ++floor) {
        for (int side = 0; side < sideCount; ++side) {
            if (!play_.room(floor, side).lit) continue;
            const int kind = side + 1 + (floor % 2 == 1 ? 2 : 0);
            // The room's rectangle of the lit house, copied as it is over the dark house.
            const int x0 = at(roomKinds, kind).litX;
            const int y0 = 60 * floor;
            const int x1 = std::min({x0 + at(roomKinds, kind).litWidth, lit.width(), window_.width()});
            const int y1 = std::min({y0 + floorBandHeight, lit.height(), window_.height()});
            if (x1 <= x0) continue;
            for (int y = y0; y < y1; ++y)
                std::memcpy(window_.row(y) + x0, lit.row(y) + x0, static_cast<std::size_t>(x1 - x0));
        }
    }
}

}  // namespace game
